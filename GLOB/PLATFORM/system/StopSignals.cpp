/*
 * Blocks SIGTERM and SIGINT in the calling thread and routes them to a non-blocking signalfd, from
 * which each Take removes at most one.
 */
#include "PLATFORM/system/StopSignals.h"

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace plat {

namespace {

sigset_t StopSet()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    return set;
}

}  // namespace

StopSignals::StopSignals()
{
    const sigset_t set = StopSet();
    // A signalfd gets only signals that no thread takes the normal way, so without the block there
    // is no descriptor.
    if (pthread_sigmask(SIG_BLOCK, &set, nullptr) == 0)
        m_fd = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
}

StopSignals::~StopSignals()
{
    // The signals stay blocked: one still pending would end the program now.
    if (m_fd >= 0)
        close(m_fd);
}

int StopSignals::Take()
{
    signalfd_siginfo info{};
    if (m_fd < 0 || read(m_fd, &info, sizeof info) != ssize_t(sizeof info))
        return 0;
    return int(info.ssi_signo);
}

void IgnoreBrokenPipe()
{
    signal(SIGPIPE, SIG_IGN);
}

}  // namespace plat
