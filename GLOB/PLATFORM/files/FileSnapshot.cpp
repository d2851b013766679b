/*
 * Takes the size once with fstat, allocates that much and fills it with pread; bytes appended
 * meanwhile are left out.
 */
#include "PLATFORM/files/FileSnapshot.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

std::optional<std::string> ReadFileSnapshot(int fd, uint64_t limit)
{
    struct stat st{};
    if (::fstat(fd, &st) != 0)
        return std::nullopt;
    if (uint64_t(st.st_size) > limit) {
        errno = EFBIG;
        return std::nullopt;
    }
    std::string bytes(size_t(st.st_size), '\0');
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pread(fd, bytes.data() + done, bytes.size() - done, off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;  // shrunk since the size was taken
        done += size_t(n);
    }
    // If the file shrank from 100 to 60 bytes, done is 60 and the unread zero padding is cut off.
    bytes.resize(done);
    return bytes;
}

}  // namespace plat
