#include "PLATFORM/files/WholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace plat {
namespace {

// O_NONBLOCK: opening a FIFO must not wait for a writer.
int OpenRegular(const std::string& path, FileRead& result, off_t& size)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        result = errno == ENOENT ? FileRead::Missing : FileRead::Failed;
        return -1;
    }
    struct stat st {};
    const bool known = ::fstat(fd, &st) == 0;
    if (!known || !S_ISREG(st.st_mode)) {
        result = known ? FileRead::NotRegular : FileRead::Failed;
        ::close(fd);
        return -1;
    }
    result = FileRead::Ok;
    size = st.st_size;
    return fd;
}

FileRead ReadAll(int fd, std::string& bytes, size_t maxBytes)
{
    char block[65536];
    for (;;) {
        const ssize_t n = ::read(fd, block, sizeof block);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return FileRead::Failed;
        if (n == 0)
            return FileRead::Ok;
        if (static_cast<size_t>(n) > maxBytes - bytes.size())
            return FileRead::TooLarge;  // it grew while we read
        bytes.append(block, static_cast<size_t>(n));
    }
}

}  // namespace

FileRead ReadWholeFile(const std::string& path, std::string& bytes, size_t maxBytes)
{
    bytes.clear();
    FileRead result = FileRead::Failed;
    off_t size = 0;
    const int fd = OpenRegular(path, result, size);
    if (fd < 0)
        return result;
    if (static_cast<uintmax_t>(size) > maxBytes)
        result = FileRead::TooLarge;
    else {
        bytes.reserve(static_cast<size_t>(size));
        result = ReadAll(fd, bytes, maxBytes);
    }
    ::close(fd);
    if (result != FileRead::Ok)
        bytes.clear();
    return result;
}

bool RegularFileOpens(const std::string& path)
{
    FileRead result = FileRead::Failed;
    off_t size = 0;
    const int fd = OpenRegular(path, result, size);
    if (fd >= 0)
        ::close(fd);
    return fd >= 0;
}

const char* FileReadText(FileRead result)
{
    switch (result) {
    case FileRead::Ok:
        return "read";
    case FileRead::Missing:
        return "missing";
    case FileRead::Failed:
        break;
    case FileRead::NotRegular:
        return "not a regular file";
    case FileRead::TooLarge:
        return "too large";
    }
    return "unreadable";
}

}  // namespace plat
