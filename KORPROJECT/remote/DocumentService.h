#pragma once

#include <cstdint>
#include <string>

class NvMaster;

// What the remote request handlers need of the program's project document.
// The application implements it on its document template and current
// document; tests fake it.
class DocumentService {
public:
    virtual ~DocumentService() = default;

    // Whether the application has its document template at all.
    virtual bool HasTemplate() const = 0;
    // Whether a current document exists.
    virtual bool HasDocument() const = 0;
    // The current document's project tree; null without a current document.
    virtual NvMaster* GetMaster() = 0;
    // Whether the template reports this path as already open.
    virtual bool IsOpen(const std::string& path) const = 0;
    // Opens the project file through the template without showing it.
    virtual bool OpenUnshown(const std::string& path) = 0;
    // Makes the template open a new empty document.
    virtual bool NewEmpty() = 0;
    // Saves the current document under the path; 0 or the save's result code.
    virtual uint32_t SaveAs(const std::string& path) = 0;
    // The current document's path name, or its title when it has none.
    virtual std::string PathNameOrTitle() const = 0;
    virtual bool IsModified() const = 0;
    virtual void ClearModified() = 0;
    // The master's transfer-running flag: a running transfer keeps the project open.
    virtual bool IsTransferRunning() const = 0;
};
