/*
 * Sets up texts and number separators at start-up. The built-in tables are registered first; then
 * the language table is read, stripped of records with a wrong layout and handed to the resource
 * layer, and what is dropped goes to the log. A file that cannot be read leaves the built-in texts
 * in use, and the separators are set either way.
 */
#include "VASKO32/entry/Vasko32Entry.h"

#include "PLATFORM/resources/LanguageTableFile.h"
#include "PLATFORM/system/ModulePath.h"
#include "PLATFORM/text/LocaleSeparators.h"
#include "VASKO32/entry/Resources.h"
#include "VASKO32/log/Log.h"
#include "VASKO32/num/CNumString.h"
#include "VASKO32/quantity/QuantityRecords.h"

#include <map>

void InitVasko32DLL(const std::string& suffix)
{
    // The address of a function in this library leads to the library's own folder, not the
    // program's.
    vasko32::detail::InitVasko32From(
        plat::ModuleDir(reinterpret_cast<const void*>(&InitVasko32DLL)), suffix);
}

namespace vasko32::detail {

void InitVasko32From(const std::string& folder, const std::string& suffix)
{
    RegisterBuiltInResources();
    const std::string path = plat::LanguageTablePath(folder, kModuleName, suffix);
    std::optional<plat::LanguageTableFile> file = plat::ReadLanguageTable(path);
    if (!file) {
        LogMsgLn("InitVasko32DLL - no language table \"%s\", built-in texts used.", path.c_str());
        plat::SetLanguageTable(kModuleName, {});
    } else {
        for (const std::string& key : file->rejectedKeys)
            LogMsgLn("InitVasko32DLL - \"%s\": entry %s ignored.", path.c_str(), key.c_str());
        // A record of the wrong layout would hide the built-in one.
        std::erase_if(file->tables.data, [&path](const auto& entry) {
            if (HasBuiltInLayout(entry.first, entry.second))
                return false;
            LogMsgLn("InitVasko32DLL - \"%s\": record %u ignored.", path.c_str(), entry.first);
            return true;
        });
        // The callback holds its own copy of the path, so it can still log after this function has
        // returned.
        plat::SetLanguageTable(kModuleName, std::move(file->tables), [path](uint32_t id) {
            LogMsgLn("InitVasko32DLL - \"%s\": text %u does not fit its format, built-in text used.",
                     path.c_str(), id);
        });
    }
    const plat::NumericSeparators separators = plat::EnvironmentNumericSeparators();
    SetSystemSeparators(separators.decimal, separators.thousands);
}

}  // namespace vasko32::detail
