/*
 * Replaces files by writing a hidden sibling and renaming it over the target, and clears away
 * siblings whose writer has died. ReplaceFileContents resolves links, creates the sibling, copies
 * the old mode, writes and syncs, then renames at once or queues the rename when a batch is open.
 * The sibling's name carries the writer's process id, which RemoveOrphanedTempFiles later reads
 * back. FolderLock serialises whole read-modify-write cycles and has to be taken by the caller, as
 * the replace itself takes no lock.
 */
#include "PLATFORM/profile/AtomicFile.h"

#include "PLATFORM/profile/PendingReplaces.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string_view>
#include <utility>

namespace plat {

namespace {

// One write may take only part of the bytes, so the rest is sent until none is left. An
// interrupted write is repeated; a result of 0 counts as failure, which keeps the loop from
// spinning.
bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// The file a rename has to replace: the target of a symbolic link, else the path.
std::string ResolveTarget(const std::string& path)
{
    struct stat st {};
    // Renaming over the link itself would replace the link with a plain file. If realpath fails,
    // as for a dangling link, the path is used unchanged.
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char real[PATH_MAX];
        if (::realpath(path.c_str(), real))
            return real;
    }
    return path;
}

constexpr std::string_view kTempMark = ".tmp";

// The writer's process id of a name CreateSiblingTempFile made
// (".name.tmp<pid>.<n>"), or 0 for any other name.
pid_t TempFileWriter(std::string_view name)
{
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    const size_t counter = name.rfind('.');
    // Parsed from the right, because the target's own name may hold dots: in ".a.ini.tmp1234.7"
    // the last dot sets off counter 7, and the digits before it are process 1234.
    if (name.size() < 2 || name.front() != '.' || counter == std::string_view::npos ||
        counter + 1 == name.size())
        return 0;
    for (const char c : name.substr(counter + 1))
        if (!isDigit(c))
            return 0;
    size_t pidStart = counter;
    while (pidStart > 0 && isDigit(name[pidStart - 1]))
        --pidStart;
    // At most 9 digits, so the number fits a 32-bit pid_t. The mark needs at least two characters
    // before it, the leading dot and one of the target's name. This test guards deletion, so it
    // must stay in step with the names CreateSiblingTempFile builds.
    if (pidStart == counter || counter - pidStart > 9 || pidStart < kTempMark.size() + 2 ||
        name.substr(pidStart - kTempMark.size(), kTempMark.size()) != kTempMark)
        return 0;
    return static_cast<pid_t>(std::stol(std::string(name.substr(pidStart, counter - pidStart))));
}

bool ProcessEnded(pid_t pid)
{
    // Signal 0 only probes. Just ESRCH proves the process gone; EPERM means it lives under another
    // user. The own process is excluded because its files may still be in use.
    return pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH;
}

}  // namespace

// Created with the usual 0666 less umask.
int CreateSiblingTempFile(const std::string& target, std::string& tempPath)
{
    static std::atomic<unsigned> counter{0};
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    // O_EXCL refuses an existing name, and the next counter value is tried then. Any other error
    // returns at once with its errno.
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = folder + "." + name + std::string(kTempMark) + std::to_string(::getpid()) + "." +
                   std::to_string(counter++);
        const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

bool IsWritableOrMissing(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return errno == ENOENT;
    if (S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return false;
    }
    return ::access(path.c_str(), W_OK) == 0;
}

int RemoveOrphanedTempFiles(const std::string& folder)
{
    int removed = 0;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const pid_t writer = TempFileWriter(entry->path().filename().string());
        // The count rises only when the unlink succeeds, so a file that another process removed
        // first is not counted.
        if (writer > 0 && ProcessEnded(writer) && ::unlink(entry->path().c_str()) == 0)
            ++removed;
    }
    return removed;
}

namespace {

int OpenFolderOf(const std::string& file)
{
    const size_t slash = file.rfind('/');
    // The trailing slash is kept, so that "/a" gives "/" and not an empty path.
    const std::string folder = slash == std::string::npos ? "." : file.substr(0, slash + 1);
    return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// In a batch the new file is made durable at Commit, together with the others.
bool MakeDurable(int fd, bool batched)
{
    if (!batched)
        return ::fsync(fd) == 0;
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);  // only a head start; Commit's fsync decides
    return true;
}

void SyncFolderOf(const std::string& target)
{
    const int fd = OpenFolderOf(target);
    if (fd >= 0) {
        ::fsync(fd);  // durability of the rename only; the swap itself is already atomic
        ::close(fd);
    }
}

}  // namespace

bool ReplaceFileContents(const std::string& path, std::string_view bytes)
{
    const std::string target = ResolveTarget(path);
    std::string tempPath;
    const int fd = CreateSiblingTempFile(target, tempPath);
    if (fd < 0)
        return false;
    const bool batched = detail::ReplaceBatchOpen();
    struct stat old {};
    // The old mode is set with fchmod because open applied the umask; a missing target keeps the
    // mode from creation. In a batch the filesystem is registered before any byte is written.
    bool ok = (!batched || detail::WatchFilesystem(fd)) &&
              (::stat(target.c_str(), &old) != 0 || ::fchmod(fd, old.st_mode & 07777) == 0) &&
              WriteAll(fd, bytes) && MakeDurable(fd, batched);
    // close comes first in the expression, so the descriptor is closed even after a failure, and
    // an error reported by close counts as one.
    ok = ::close(fd) == 0 && ok;
    if (ok && batched) {
        detail::QueueReplace(path, std::move(tempPath), target);
        return true;
    }
    ok = ok && ::rename(tempPath.c_str(), target.c_str()) == 0;
    if (!ok) {
        // unlink may overwrite errno, which the caller reads for the reason.
        const int error = errno;
        ::unlink(tempPath.c_str());
        errno = error;
        return false;
    }
    SyncFolderOf(target);
    return true;
}

// The link is resolved as in ReplaceFileContents, so the lock is on the folder where the rename
// happens. It waits without limit, and a second FolderLock on the same folder within one process
// waits for the first too, so they must not be nested.
FolderLock::FolderLock(const std::string& fileInFolder) : m_fd(OpenFolderOf(ResolveTarget(fileInFolder)))
{
    int result = -1;
    while (m_fd >= 0 && (result = ::flock(m_fd, LOCK_EX)) != 0 && errno == EINTR) {
    }
    if (m_fd >= 0 && result != 0) {
        ::close(m_fd);
        // Marks the lock as not held, so that Locked() tells the caller and the destructor does
        // not close the descriptor again.
        m_fd = -1;
    }
}

FolderLock::~FolderLock()
{
    if (m_fd >= 0)
        ::close(m_fd);  // releases the lock
}

}  // namespace plat
