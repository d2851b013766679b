#include "PLATFORM/serial/TerminalOutput.h"

#include <termios.h>
#include <unistd.h>

namespace plat {

void DiscardTerminalOutput(int fd)
{
    if (::isatty(fd))
        ::tcflush(fd, TCOFLUSH);
}

}  // namespace plat
