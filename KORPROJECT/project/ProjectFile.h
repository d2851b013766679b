#pragma once

#include "KORPROJECT/project/ErrorMessages.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class NvMaster;
class ProjectDocument;

// The ".prj" file and the project folder beside it.
class ProjectFile {
public:
    // Makes the project folder, every device folder with its parameter
    // export, then replaces the file with the document's tree. On success the
    // document is no longer modified. A failure is reported (a message box,
    // or the log for a remote caller) and gives false: the old file stays as
    // it was, the document stays modified.
    static bool Save(ProjectDocument& document, const std::string& path,
                     korproject::FailureOutlet outlet = korproject::FailureOutlet::Box);
    // The tree stored in the file, each device bound to a new device of
    // device manager 0 with the parameters of its export. Throws
    // CFileException (the file, or a missing export, by name) and
    // CArchiveException (a file that is no project, or one whose devices
    // would share files).
    static std::unique_ptr<NvMaster> Load(const std::string& path);
    // The tree in the bytes of a project file, its devices not yet bound.
    // Throws CArchiveException, also for two devices with one id or a master
    // below the root.
    static std::unique_ptr<NvMaster> ReadTree(std::vector<uint8_t> bytes);
};
