/*
 * Works out the project folder from the project file's path as text alone, without touching the
 * disk.
 */
#include "KORPROJECT/project/ProjectDocument.h"

#include <filesystem>

std::string ProjectDocument::GetProjectBasePath() const { return ProjectBasePath(GetPathName()); }

std::string ProjectBasePath(const std::string& projectFile)
{
    const std::filesystem::path file(projectFile);
    // A path ending in a slash names no file and comes back unchanged.
    if (!file.has_filename()) return projectFile;
    return (file.parent_path() / file.stem()).string();
}
