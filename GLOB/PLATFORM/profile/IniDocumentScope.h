#pragma once

#include "PLATFORM/Export.h"

#include <memory>
#include <string>

namespace plat {

namespace detail {
struct ScopedDocument;
}

// Gathers one operation's profile calls on one file into one parsed copy.
// While the scope lives, the private-profile functions of the thread that made
// it work on that copy when they name the same file (as ProfileFilePath gives
// it), with the same results as on the file; other threads and other files go
// to disk as before. Flush saves once, atomically (ReplaceFileContents), so
// many keys cost one write and a failed save leaves the old file whole. The
// save applies the scope's own changes to the file as it is then, so values
// another thread or process wrote meanwhile are kept.
// A scope on a file that the thread already has in scope joins that one.
class ZEB_EXPORT IniDocumentScope {
public:
    explicit IniDocumentScope(const std::string& file);
    // The outermost scope saves what no Flush saved yet; a failure there can
    // only be written to stderr, so operations that report one call Flush.
    ~IniDocumentScope();
    IniDocumentScope(const IniDocumentScope&) = delete;
    IniDocumentScope& operator=(const IniDocumentScope&) = delete;

    // Saves the scope's changes made since the last save, if any. False when the file
    // could not be written (it then keeps its former contents) or could not be
    // read when the scope began (every write in the scope failed too).
    bool Flush();

private:
    std::shared_ptr<detail::ScopedDocument> m_document;
    bool m_outermost = false;
};

}  // namespace plat
