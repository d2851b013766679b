#include "KORPROJECT/app/core/startup/ProgramFiles.h"

#include "PLATFORM/files/FolderAccess.h"
#include "PLATFORM/profile/ProfileFolder.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace korproject {

std::string ProgramFolder(const std::string& programPath)
{
    const size_t slash = programPath.rfind('/');
    return slash == std::string::npos ? std::string() : programPath.substr(0, slash);
}

std::string LogFolder(const std::string& programFolder)
{
    if (plat::CanWriteInFolder(programFolder)) return programFolder;
    const std::string folder = plat::StateFolder() + "/KorQProject";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // Told on standard error: the log that would tell it has no place.
    if (error) std::fprintf(stderr, "KorQProject: no log folder %s: %s\n", folder.c_str(), error.message().c_str());
    return folder;
}

// Only a dot in the file name starts an extension, not one of a folder.
std::string LanguageBase(const std::string& programPath, const std::string& language)
{
    if (programPath.empty()) return {};
    const size_t slash = programPath.rfind('/');
    const size_t dot = programPath.rfind('.');
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
    return (hasExtension ? programPath.substr(0, dot) : programPath) + language;
}

}  // namespace korproject
