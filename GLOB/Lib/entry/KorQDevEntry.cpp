/*
 * Sets the library's language at start-up: it stores the code, reads the matching table from the
 * library's folder and registers its texts. Without a readable table an empty one is registered
 * and the built-in texts serve. Rejected entries are logged and do not stop the rest.
 */
#include "Lib/entry/KorQDevEntry.h"

#include "Lib/entry/Resources.h"
#include "PLATFORM/resources/LanguageTableFile.h"
#include "PLATFORM/system/ModulePath.h"
#include "VASKO32/log/Log.h"

namespace korqdev {

namespace {

std::string LibraryFolder()
{
    // The address of a function in this library makes the lookup find the library's folder, not
    // the program's.
    return plat::ModuleDir(reinterpret_cast<const void*>(&InitKorQDevDLL));
}

}  // namespace

std::string HelpFilePath()
{
    return LibraryFolder() + "/" + kModuleName + LanguageCode() + ".hlp";
}

namespace detail {

void InitKorQDevFrom(const std::string& folder, const std::string& language)
{
    SetLanguageCode(language);
    const std::string path = plat::LanguageTablePath(folder, kModuleName, language);
    std::optional<plat::LanguageTableFile> file = plat::ReadLanguageTable(path);
    if (!file) {
        vasko32::LogMsgLn("InitKorQDevDLL - no language table \"%s\", built-in texts used.", path.c_str());
        plat::SetLanguageTable(kModuleName, {});
        return;
    }
    for (const std::string& key : file->rejectedKeys)
        vasko32::LogMsgLn("InitKorQDevDLL - \"%s\": entry %s ignored.", path.c_str(), key.c_str());
    // The path is captured by value because the callback can run after this function has returned.
    plat::SetLanguageTable(kModuleName, std::move(file->tables), [path](uint32_t id) {
        vasko32::LogMsgLn("InitKorQDevDLL - \"%s\": text %u does not fit its format, built-in text used.",
                          path.c_str(), id);
    });
}

}  // namespace detail

}  // namespace korqdev

void InitKorQDevDLL(const std::string& language)
{
    korqdev::detail::InitKorQDevFrom(korqdev::LibraryFolder(), language);
}
