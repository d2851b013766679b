/*
 * Looks up the library's strings by id and holds its language code. The first lookup registers one
 * table merged from all concern folders, while the code has its own mutex and can be read or set
 * without any table.
 */
#include "Lib/entry/Resources.h"

#include "Lib/commands/CommandStrings.h"
#include "Lib/components/ComponentStrings.h"
#include "Lib/conncfg/ConnectionStrings.h"
#include "Lib/dialogs/DialogStrings.h"
#include "Lib/device/DeviceStrings.h"
#include "Lib/status/StatusStrings.h"
#include "PLATFORM/resources/LanguageResources.h"

#include <mutex>

namespace korqdev {
namespace {

// Every concern folder keeps its own table; they are merged here.
std::map<uint32_t, std::string> BuiltInStrings()
{
    // A merge skips ids that are already present, so for a duplicate id the earlier table wins.
    std::map<uint32_t, std::string> strings = ComponentStrings();
    strings.merge(StatusStrings());
    strings.merge(ConnectionStrings());
    strings.merge(CommandStrings());
    strings.merge(DialogStrings());
    strings.merge(DeviceStrings());
    return strings;
}

void RegisterBuiltInResources()
{
    static std::once_flag once;
    // Threads that arrive during the first registration wait here, so none looks up a string
    // before the table is entered.
    std::call_once(once, [] {
        plat::RegisterResourceModule(kModuleName, {BuiltInStrings(), {}, {}});
    });
}

std::mutex g_languageMutex;
std::string g_language = "GR";

}  // namespace

std::string LanguageCode()
{
    std::lock_guard lock(g_languageMutex);
    return g_language;
}

void SetLanguageCode(const std::string& code)
{
    std::lock_guard lock(g_languageMutex);
    g_language = code;
}

std::string LoadResString(uint32_t id)
{
    RegisterBuiltInResources();
    return plat::FindResourceString(kModuleName, id).value_or(std::string());
}

}  // namespace korqdev
