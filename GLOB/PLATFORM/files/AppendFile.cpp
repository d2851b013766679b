/*
 * Adds bytes to files or standard error with one write call per piece, repeated only when a signal
 * interrupts it. File descriptors are opened for each call and closed before it returns.
 */
#include "PLATFORM/files/AppendFile.h"
#include "PLATFORM/files/NoSigPipeWrite.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace plat {
namespace {

int OpenForAppend(const std::string& path, bool create)
{
    // O_APPEND moves each write to the current end of the file; O_CLOEXEC keeps the descriptor
    // from programs started by exec.
    return ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | (create ? O_CREAT : 0), 0644);
}

bool WriteOnce(int fd, std::string_view bytes)
{
    ssize_t n;
    while ((n = WriteNoSigPipe(fd, bytes.data(), bytes.size())) < 0 && errno == EINTR) {
    }
    // A short write counts as failure and is not continued, as the rest could land behind another
    // writer's bytes.
    return n == static_cast<ssize_t>(bytes.size());
}

}  // namespace

bool AppendToFile(const std::string& path, std::string_view bytes, bool create)
{
    const int fd = OpenForAppend(path, create);
    if (fd < 0)
        return false;
    const bool written = WriteOnce(fd, bytes);
    ::close(fd);
    return written;
}

bool StartFileWithHeader(const std::string& path, std::string_view header)
{
    const int fd = OpenForAppend(path, true);
    if (fd < 0)
        return false;
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    // The size is read after taking the lock; read earlier, two processes could both see 0 and
    // both write the header.
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size == 0)
        WriteOnce(fd, header);
    ::close(fd);  // releases the lock
    return true;
}

void WriteToStandardError(std::string_view text)
{
    WriteOnce(STDERR_FILENO, text);
}

}  // namespace plat
