#include "Lib/entry/Resources.h"

#include "Lib/components/ComponentStrings.h"
#include "PLATFORM/resources/LanguageResources.h"

#include <mutex>

namespace korqdev {
namespace {

// Every concern folder keeps its own table; they are merged here.
std::map<uint32_t, std::string> BuiltInStrings()
{
    std::map<uint32_t, std::string> strings = ComponentStrings();
    return strings;
}

void RegisterBuiltInResources()
{
    static std::once_flag once;
    std::call_once(once, [] {
        plat::RegisterResourceModule(kModuleName, {BuiltInStrings(), {}, {}});
    });
}

}  // namespace

std::string LoadResString(uint32_t id)
{
    RegisterBuiltInResources();
    return plat::FindResourceString(kModuleName, id).value_or(std::string());
}

}  // namespace korqdev
