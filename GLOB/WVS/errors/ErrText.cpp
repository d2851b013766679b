/*
 * Forwards each call to the one process-wide registry, so callers share its components, default
 * language and combined file. The buffer forms hand the caller's buffer straight through. The
 * string forms go through one helper that is given the registry method as a member pointer, so
 * both kinds of text are cut alike.
 */
#include "WVS/errors/ErrText.h"

#include "WVS/log/Log.h"

namespace zebutil {
namespace {

ErrTextRegistry& Registry() { return ErrTextRegistry::Process(); }

using BufferForm = void (ErrTextRegistry::*)(uint32_t, char*, unsigned, LanguageID);

// The string forms go through a 512-byte buffer handed on with the size 511.
std::string ThroughBuffer(uint32_t code, LanguageID language, BufferForm form)
{
    // With the size 511 the registry copies at most 510 characters and a zero, so a text of 600
    // characters comes back with 510.
    char buffer[512] = "";
    (Registry().*form)(code, buffer, sizeof buffer - 1, language);
    return buffer;
}

}  // namespace

void ECFStartup() { Registry().Startup(nullptr); }
void ECFStartupEx(const char* folder) { Registry().Startup(folder); }
void ECFShutdown() { Registry().Shutdown(); }

void AddECComponent(ComponentID id, const char* name, const char* file, ErrTextCallback callback)
{
    Registry().AddComponent(id, name, file, callback);
}

ComponentID AddECComponent(const char* name, const char* file, ErrTextCallback callback)
{
    return static_cast<ComponentID>(Registry().AddComponent(name, file, callback));
}

void SetDefaultECLanguage(LanguageID language) { Registry().SetDefaultLanguage(language); }
void SetDefaultECLanguage(const char* key) { Registry().SetDefaultLanguage(key); }

void GetErrText(uint32_t code, char* buffer, unsigned size, LanguageID language)
{
    Registry().GetErrText(code, buffer, size, language);
}

std::string GetErrText(uint32_t code, LanguageID language)
{
    return ThroughBuffer(code, language, &ErrTextRegistry::GetErrText);
}

void GetStatusText(uint32_t code, char* buffer, unsigned size, LanguageID language)
{
    Registry().GetStatusText(code, buffer, size, language);
}

std::string GetStatusText(uint32_t code, LanguageID language)
{
    return ThroughBuffer(code, language, &ErrTextRegistry::GetStatusText);
}

void RegisterErrText(ComponentID id, uint16_t number, const char* text, LanguageID language)
{
    Registry().RegisterErrText(id, number, text, language);
}

void TrcEC(uint32_t code)
{
    // Code 0 is success and leaves no line. The text goes through "%s" because a percent sign in
    // it would otherwise be read as a format. The lookup runs even when tracing is off.
    if (code != 0)
        TrcMsgLn("%s", GetErrText(code, LangGR).c_str());
}

}  // namespace zebutil
