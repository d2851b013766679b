/*
 * Discards or sends a descriptor's output, the latter in a loop that ends when all is written or
 * the line takes no more.
 */
#include "PLATFORM/serial/TerminalOutput.h"
#include "PLATFORM/files/NoSigPipeWrite.h"

#include <cerrno>
#include <termios.h>
#include <unistd.h>

namespace plat {

void DiscardTerminalOutput(int fd)
{
    if (::isatty(fd))
        ::tcflush(fd, TCOFLUSH);
}

int WriteSome(int fd, const void* data, size_t len, size_t& written)
{
    written = 0;
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (written < len) {
        const ssize_t n = WriteNoSigPipe(fd, bytes + written, len - written);
        if (n > 0) {
            written += size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return 0;
        // Bytes taken before the failure stay counted in written. A write that returns 0 becomes
        // EIO, so the loop cannot spin.
        return n < 0 ? errno : EIO;
    }
    return 0;
}

}  // namespace plat
