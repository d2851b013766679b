#include "PLATFORM/profile/ReplaceBatch.h"

#include "PLATFORM/profile/PendingReplaces.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace plat {

namespace {

struct PendingReplace {
    std::string path;     // as the caller named it
    std::string newFile;  // written and closed, beside the target
    std::string target;
};

// Only the owning thread sees its batch, so no lock is needed.
struct ThreadBatch {
    int depth = 0;
    std::vector<PendingReplace> pending;
};

thread_local ThreadBatch t_batch;

bool SyncFile(const std::string& file)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    errno = error;
    return synced;
}

std::string FolderOf(const std::string& file)
{
    const size_t slash = file.rfind('/');
    return slash == std::string::npos ? "" : file.substr(0, slash + 1);
}

// Every new file durable first, so that no rename can expose one the disk
// does not hold whole.
bool SyncAll(const std::vector<PendingReplace>& pending)
{
    for (const PendingReplace& replace : pending)
        if (!SyncFile(replace.newFile))
            return false;
    return true;
}

void RemoveNewFiles(const std::vector<PendingReplace>& pending)
{
    const int error = errno;
    for (const PendingReplace& replace : pending)
        ::unlink(replace.newFile.c_str());
    errno = error;
}

// Renames in the order written, so a target written twice ends with the later
// bytes; then each folder once.
bool RenameAll(const std::vector<PendingReplace>& pending)
{
    int firstError = 0;
    std::set<std::string> folders;
    for (const PendingReplace& replace : pending) {
        if (::rename(replace.newFile.c_str(), replace.target.c_str()) != 0) {
            firstError = firstError ? firstError : errno;
            ::unlink(replace.newFile.c_str());
            continue;
        }
        folders.insert(FolderOf(replace.target));
    }
    for (const std::string& folder : folders)
        detail::SyncFolderOf(folder);
    errno = firstError;
    return firstError == 0;
}

}  // namespace

namespace detail {

bool ReplaceBatchOpen()
{
    return t_batch.depth > 0;
}

void QueueReplace(const std::string& path, std::string newFile, std::string target)
{
    t_batch.pending.push_back({path, std::move(newFile), std::move(target)});
}

void SettleReplace(const std::string& path)
{
    const auto& pending = t_batch.pending;
    const bool held = std::any_of(pending.begin(), pending.end(), [&](const PendingReplace& replace) {
        return replace.path == path || replace.target == path;
    });
    if (held && !ReplaceBatch().Commit())
        std::fprintf(stderr, "ReplaceBatch: %s not replaced before a read\n", path.c_str());
}

}  // namespace detail

ReplaceBatch::ReplaceBatch() : m_outermost(t_batch.depth == 0)
{
    ++t_batch.depth;
}

ReplaceBatch::~ReplaceBatch()
{
    if (m_outermost && !t_batch.pending.empty() && !Commit())
        std::fprintf(stderr, "ReplaceBatch: files not replaced\n");
    --t_batch.depth;
}

bool ReplaceBatch::Commit()
{
    const std::vector<PendingReplace> pending = std::move(t_batch.pending);
    t_batch.pending.clear();
    if (!SyncAll(pending)) {
        RemoveNewFiles(pending);
        return false;
    }
    return RenameAll(pending);
}

}  // namespace plat
