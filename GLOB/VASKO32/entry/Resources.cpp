/*
 * Supplies the built-in German texts and the quantity records to the platform's resource layer and
 * passes lookups by id on to it.
 */
#include "VASKO32/entry/Resources.h"

#include "VASKO32/quantity/QuantityRecords.h"

#include <mutex>

namespace vasko32 {
namespace {

std::map<uint32_t, std::string> BuiltInStrings()
{
    // A hex escape takes in every hex digit after it, so the letter behind an umlaut must not be a
    // to f.
    return {
        {kStrCfgTitle, "Konfiguration \xE4ndern"},
        {kStrCfgFatal, "Fataler Fehler: Der Konfigurationdialog kann nicht gestartet werden!"},
        {kStrRangeCheck, "Der zul\xE4ssige Bereich f\xFCr\n%s in\n%s ist %s."},
        {kStrReallyCancel, "Wollen Sie wirklich abbrechen ?"},
    };
}

}  // namespace

void RegisterBuiltInResources()
{
    // Threads that make the first lookup together wait here until one has registered the tables.
    static std::once_flag once;
    std::call_once(once, [] {
        plat::RegisterResourceModule(kModuleName, {BuiltInStrings(), QuantityRecords(), {}});
    });
}

std::string LoadResString(uint32_t id)
{
    RegisterBuiltInResources();
    return plat::FindResourceString(kModuleName, id).value_or(std::string());
}

std::optional<plat::ResourceBytes> FindResData(uint32_t id)
{
    RegisterBuiltInResources();
    return plat::FindResourceData(kModuleName, id);
}

std::optional<plat::ResourceBytes> FindResImage(uint32_t id)
{
    RegisterBuiltInResources();
    return plat::FindResourceImage(kModuleName, id);
}

}  // namespace vasko32
