#include "KORPROJECT/app/core/startup/ProgramFiles.h"

namespace korproject {

std::string ProgramFolder(const std::string& programPath)
{
    const size_t slash = programPath.rfind('/');
    return slash == std::string::npos ? std::string() : programPath.substr(0, slash);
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
