/*
 * Opens a raw pseudo-terminal, hands both ends to owners that close them and marks them
 * close-on-exec, so programs a test starts do not inherit them.
 */
#include "PLATFORM/testing/PtyPair.h"

#include <fcntl.h>
#include <pty.h>
#include <termios.h>

#include <climits>
#include <stdexcept>

namespace plat::testing {

PtyPair::PtyPair()
{
    int master = -1, slave = -1;
    char name[PATH_MAX] = {};
    termios raw{};
    cfmakeraw(&raw);
    // CREAD turns the receiver on; CLOCAL ignores modem control lines.
    raw.c_cflag |= CLOCAL | CREAD;
    if (openpty(&master, &slave, name, &raw, nullptr) != 0)
        throw std::runtime_error("openpty failed");
    m_master = UniqueFd(master);
    m_slave = UniqueFd(slave);
    m_slavePath = name;
    fcntl(master, F_SETFD, FD_CLOEXEC);
    fcntl(slave, F_SETFD, FD_CLOEXEC);
}

}  // namespace plat::testing
