/*
 * Makes a single folder level, so a missing parent is an error, while an existing folder counts as
 * success.
 */
#include "KORPROJECT/project/ProjectFolders.h"

#include <cerrno>
#include <filesystem>

namespace nvproject {

int MakeFolder(const std::string& folder)
{
    std::error_code error;
    std::filesystem::create_directory(folder, error);
    if (error && error.value() != EEXIST) return error.value();
    // EEXIST can also mean a plain file of that name, so what is there gets checked.
    const bool isFolder = std::filesystem::is_directory(folder, error);
    if (error) return error.value();
    if (!isFolder) return ENOTDIR;
    return 0;
}

}  // namespace nvproject
