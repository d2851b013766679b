#pragma once

#include <string>

// The link between ReplaceFileContents, ReadWholeFile and ReplaceBatch; not
// exported.
namespace plat::detail {

// Whether the calling thread has a batch open.
bool ReplaceBatchOpen();

// Hands a written new file (closed, its write-back started) to the thread's
// batch; `path` is the name the caller gave, `target` the file to replace.
void QueueReplace(const std::string& path, std::string newFile, std::string target);

// Commits the thread's batch when it holds a new file for that path, so that
// a read sees what this thread wrote.
void SettleReplace(const std::string& path);

// Before the first write of a new file of the batch on the file system of
// that descriptor: keeps a descriptor there, so that Commit's sync of the
// file system reports every write-back failure since.
bool WatchFilesystem(int newFileFd);

}  // namespace plat::detail
