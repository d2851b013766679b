/*
 * Picks and makes numbered data folders, keeping the number in the project's CONFIG.INI between
 * calls. PrepareDataFolder takes a path from TakeDataFolder, which stores the count before any
 * folder is made, and then tries to create it. NewestDataFolder only reads.
 */
#include "KORPROJECT/project/DataFolders.h"

#include "PLATFORM/profile/PrivateProfile.h"
#include "WVS/log/Log.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace nvproject {
namespace {

constexpr const char* kSection = "DataTransfer";
constexpr const char* kCountKey = "Count";

// 0, or the system's error number: EEXIST when something of that name is
// there already.
int MakeNewFolder(const std::string& path)
{
    std::error_code error;
    if (std::filesystem::create_directory(path, error))
        return 0;
    // An existing folder is no error to the standard library.
    return error ? error.value() : EEXIST;
}

}  // namespace

std::string ConfigIniPath(const std::string& projectFolder) { return projectFolder + "/CONFIG.INI"; }

std::string DataFolderPath(const std::string& projectFolder, uint32_t count)
{
    return projectFolder + "/DATA" + std::to_string(count);
}

std::optional<std::string> TakeDataFolder(const std::string& projectFolder, bool next)
{
    const std::string ini = ConfigIniPath(projectFolder);
    auto count = static_cast<uint32_t>(plat::GetPrivateProfileInt(kSection, kCountKey, 0, ini));
    if (next)
        ++count;
    // A failed write matters only for a raised count; an unchanged one is still what the file
    // says.
    if (!plat::WritePrivateProfileString(kSection, kCountKey, std::to_string(count), ini) && next)
        return std::nullopt;
    return DataFolderPath(projectFolder, count);
}

std::string NewestDataFolder(const std::string& projectFolder)
{
    const auto count = static_cast<uint32_t>(
        plat::GetPrivateProfileInt(kSection, kCountKey, 0, ConfigIniPath(projectFolder)));
    std::string folder = DataFolderPath(projectFolder, count);
    std::error_code error;
    // With the error code passed in, a missing or unreadable path gives false rather than an
    // exception.
    return std::filesystem::is_directory(folder, error) ? folder : projectFolder;
}

std::optional<std::string> PrepareDataFolder(const std::string& projectFolder, bool next)
{
    // Each pass with next reads back the count the last one wrote, which is what moves the loop
    // on. With Count=3 and DATA4 and DATA5 present, it stores 4, 5 and 6 and returns DATA6.
    for (;;) {
        std::optional<std::string> folder = TakeDataFolder(projectFolder, next);
        if (!folder) {
            zebutil::LogErr("%s: Count nicht geschrieben", ConfigIniPath(projectFolder).c_str());
            return std::nullopt;
        }
        const int error = MakeNewFolder(*folder);
        // Without next an existing folder is the expected case, so the loop ends in its first
        // pass.
        if (error == 0 || (error == EEXIST && !next))
            return folder;
        if (error != EEXIST) {
            zebutil::LogSysErrMsg(folder->c_str(), error);
            return std::nullopt;
        }
    }
}

}  // namespace nvproject
