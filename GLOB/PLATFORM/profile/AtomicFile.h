#pragma once

#include "PLATFORM/Export.h"

#include <string>
#include <string_view>

namespace plat {

// Replaces the file's contents so that no reader and no crash ever sees a mix
// of old and new: the bytes go to a new file in the same folder, are synced,
// and the new file is renamed over the old one. The file keeps its permission
// bits; a symbolic link stays and its target is replaced. A writer killed
// half-way may leave its hidden temporary file (".name.tmp...") behind, for
// RemoveOrphanedTempFiles.
// Needs the right to create files in the folder. After a failure errno tells why.
// In a ReplaceBatch of the calling thread the swap waits for its Commit.
ZEB_EXPORT bool ReplaceFileContents(const std::string& path, std::string_view bytes);

// Creates a new hidden file beside the target, named as ReplaceFileContents
// names its own (".name.tmp<pid>.<n>"), for a writer that renames it over the
// target once it is whole. Returns its descriptor, or -1 (errno set).
ZEB_EXPORT int CreateSiblingTempFile(const std::string& target, std::string& tempPath);

// Whether opening the file for writing could succeed: true for a missing file;
// false (errno set) for a folder or a file the caller may not write. A writer
// that renames its file into place asks this first, as opening would have failed.
ZEB_EXPORT bool IsWritableOrMissing(const std::string& path);

// Removes the folder's temporary files of that naming whose writing process
// has ended (killed half-way); those of living processes stay. Returns how
// many were removed.
ZEB_EXPORT int RemoveOrphanedTempFiles(const std::string& folder);

// Holds an exclusive lock on the folder of a file while it lives, so that the
// read-modify-write cycles of several processes on files there do not lose
// each other's changes. The lock leaves nothing behind in the folder.
class FolderLock {
public:
    explicit FolderLock(const std::string& fileInFolder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool Locked() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

}  // namespace plat
