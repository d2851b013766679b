#pragma once

#include "PLATFORM/profile/IniDocument.h"

#include <functional>
#include <string>
#include <vector>

// The link between IniDocumentScope and the private-profile functions; not
// exported.
namespace plat::detail {

// One change to a profile document; true when it changed the document. It
// owns what it needs, so that a scope can apply it again later.
using ProfileEdit = std::function<bool(IniDocument&)>;

struct ScopedDocument {
    std::string file;  // as the scope was given it
    std::string path;  // as ProfileFilePath gives it
    std::string base;  // the file's bytes when the copy was read or last saved
    IniDocument document{""};
    bool readable = true;  // false: the file existed but could not be read
    std::vector<ProfileEdit> unsaved;  // the scope's own changes since its last save
};

// The calling thread's scoped copy of the file at that path, or null.
ScopedDocument* FindScopedDocument(const std::string& path);

// Reads the file for a scope; unreadable leaves it empty and not readable.
void LoadScopedDocument(ScopedDocument& scoped);

// Under the profile write locks, reads the file as it is now, applies the
// scope's unsaved edits to it and replaces the file by the result, so that
// what other writers stored since the scope's read stays (a file nobody else
// wrote meanwhile takes the scope's copy as it is). On success the scope's
// copy becomes the saved document and nothing is left unsaved.
bool SaveScopedEdits(ScopedDocument& scoped);

}  // namespace plat::detail
