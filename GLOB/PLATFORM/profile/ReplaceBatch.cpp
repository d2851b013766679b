#include "PLATFORM/profile/ReplaceBatch.h"
#include "PLATFORM/files/AppendFile.h"

#include "PLATFORM/profile/PendingReplaces.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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

// A descriptor on a file system that new files of the batch went to, opened
// before the first of them was written.
struct Filesystem {
    dev_t device = 0;
    int fd = -1;
};

// Only the owning thread sees its batch, so no lock is needed.
struct ThreadBatch {
    int depth = 0;
    std::vector<PendingReplace> pending;
    std::vector<Filesystem> filesystems;
};

thread_local ThreadBatch t_batch;

// One sync per file system: a single flush of the disk for all the batch's
// files there, where an fsync per file and folder flushes it each time. Its
// result covers every write-back since the descriptor was opened.
bool SyncFilesystems(const std::vector<Filesystem>& filesystems)
{
    int firstError = 0;
    for (const Filesystem& filesystem : filesystems)
        if (::syncfs(filesystem.fd) != 0 && firstError == 0)
            firstError = errno;
    errno = firstError;
    return firstError == 0;
}

void Close(const std::vector<Filesystem>& filesystems)
{
    const int error = errno;
    for (const Filesystem& filesystem : filesystems)
        ::close(filesystem.fd);
    errno = error;
}

void RemoveNewFiles(const std::vector<PendingReplace>& pending)
{
    const int error = errno;
    for (const PendingReplace& replace : pending)
        ::unlink(replace.newFile.c_str());
    errno = error;
}

// Renames in the order written, so a target written twice ends with the later bytes.
bool RenameAll(const std::vector<PendingReplace>& pending)
{
    int firstError = 0;
    for (const PendingReplace& replace : pending)
        if (::rename(replace.newFile.c_str(), replace.target.c_str()) != 0) {
            firstError = firstError ? firstError : errno;
            ::unlink(replace.newFile.c_str());
        }
    errno = firstError;
    return firstError == 0;
}

}  // namespace

namespace detail {

bool ReplaceBatchOpen()
{
    return t_batch.depth > 0;
}

bool WatchFilesystem(int newFileFd)
{
    struct stat st {};
    if (::fstat(newFileFd, &st) != 0)
        return false;
    auto& filesystems = t_batch.filesystems;
    if (std::any_of(filesystems.begin(), filesystems.end(),
                    [&](const Filesystem& known) { return known.device == st.st_dev; }))
        return true;
    const int fd = ::fcntl(newFileFd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        return false;
    filesystems.push_back({st.st_dev, fd});
    return true;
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
        plat::WriteToStandardError("ReplaceBatch: " + path + " not replaced before a read\n");
}

}  // namespace detail

ReplaceBatch::ReplaceBatch() : m_outermost(t_batch.depth == 0)
{
    ++t_batch.depth;
}

ReplaceBatch::~ReplaceBatch()
{
    if (m_outermost && !t_batch.pending.empty() && !Commit())
        plat::WriteToStandardError("ReplaceBatch: files not replaced\n");
    if (m_outermost)
        Close(std::exchange(t_batch.filesystems, {}));
    --t_batch.depth;
}

bool ReplaceBatch::Commit(const DiskWait& wait)
{
    const std::vector<PendingReplace> pending = std::exchange(t_batch.pending, {});
    const std::vector<Filesystem> filesystems = std::exchange(t_batch.filesystems, {});
    bool committed = false;
    int committedErrno = 0;
    // Every new file durable first, so that no rename exposes one the disk
    // does not hold whole; then the renames, made durable together.
    const auto swap = [&] {
        bool ok = SyncFilesystems(filesystems);
        if (!ok)
            RemoveNewFiles(pending);
        else
            ok = RenameAll(pending);
        const int error = errno;
        const bool renamesDurable = SyncFilesystems(filesystems);
        Close(filesystems);
        committedErrno = ok ? errno : error;
        committed = ok && renamesDurable;
    };
    if (wait)
        wait(swap);
    else
        swap();
    errno = committedErrno;
    return committed;
}

}  // namespace plat
