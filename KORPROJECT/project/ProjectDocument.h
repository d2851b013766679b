#pragma once

#include "PLATFORM/document/Document.h"

#include <string>

class NvMaster;

// The project document as the tree and the project file see it; the
// application's document implements it, tests fake it.
class ProjectDocument : public CDocument {
public:
    virtual void SetModifiedFlag(bool modified = true) = 0;
    virtual bool IsModified() const = 0;
    // Whether the project has a file.
    virtual bool IsStored() const = 0;
    // The project file, empty for a new project.
    virtual std::string GetPathName() const = 0;
    // Redraws every view of the document (no hint).
    virtual void UpdateAllViews() = 0;
    // The tree the document owns.
    virtual NvMaster* GetMaster() = 0;

    // The project folder: the project file without its extension.
    std::string GetProjectBasePath() const;
};

// The project file's path without the last extension of its file name only
// ("/d/a.b/Proj" stays, "/d/Netz.prj" gives "/d/Netz", a leading '.' stays).
std::string ProjectBasePath(const std::string& projectFile);
