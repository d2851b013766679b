#pragma once

#include "PLATFORM/profile/IniDocument.h"

#include <string>

// The link between IniDocumentScope and the private-profile functions; not
// exported.
namespace plat::detail {

struct ScopedDocument {
    std::string file;  // as the scope was given it
    std::string path;  // as ProfileFilePath gives it
    IniDocument document{""};
    bool readable = true;  // false: the file existed but could not be read
    bool changed = false;
};

// The calling thread's scoped copy of the file at that path, or null.
ScopedDocument* FindScopedDocument(const std::string& path);

// Reads the file for a scope; unreadable leaves it empty and not readable.
void LoadScopedDocument(ScopedDocument& scoped);

// Replaces the file by the document under the profile write locks.
bool SaveProfileDocument(const std::string& file, const IniDocument& document);

}  // namespace plat::detail
