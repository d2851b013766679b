#pragma once

#include "PLATFORM/Export.h"
#include "WVS/errors/ErrTextRegistry.h"
#include "WVS/errors/ResultCode.h"

#include <cstdint>
#include <string>

// Result codes as texts in eight languages, for the whole process.
namespace zebutil {

ZEB_EXPORT void ECFStartup();
ZEB_EXPORT void ECFStartupEx(const char* folder);
ZEB_EXPORT void ECFShutdown();

// The first registration of an id wins; an id above 4095 throws CNotSupportedException.
ZEB_EXPORT void AddECComponent(ComponentID id, const char* name, const char* file, ErrTextCallback callback);
// Registers under the next free id below 4096 and returns it; -1 when none is left.
ZEB_EXPORT ComponentID AddECComponent(const char* name, const char* file, ErrTextCallback callback);

ZEB_EXPORT void SetDefaultECLanguage(LanguageID language);
ZEB_EXPORT void SetDefaultECLanguage(const char* key);

// The text of a code into the buffer: at most size - 1 characters and a zero.
ZEB_EXPORT void GetErrText(uint32_t code, char* buffer, unsigned size, LanguageID language);
ZEB_EXPORT std::string GetErrText(uint32_t code, LanguageID language);
// As GetErrText, but the empty status 0xA0000 gives an empty text.
ZEB_EXPORT void GetStatusText(uint32_t code, char* buffer, unsigned size, LanguageID language);
ZEB_EXPORT std::string GetStatusText(uint32_t code, LanguageID language);

ZEB_EXPORT void RegisterErrText(ComponentID id, uint16_t number, const char* text, LanguageID language);

// Traces the German text of a non-zero code as one line.
ZEB_EXPORT void TrcEC(uint32_t code);

}  // namespace zebutil
