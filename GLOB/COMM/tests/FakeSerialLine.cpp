/*
 * Stands in for a serial line with a socketpair and records what the port does to it. Opens,
 * closes, modem line changes, parameters and breaks are noted for the test, while Read takes bytes
 * from the nonblocking end that the port holds. A thread's first Read adds it to the line's count
 * of readers and its end takes it out, which lets Close report whether another reader is still
 * running.
 */
#include "FakeSerialLine.h"

#include "PLATFORM/sync/Tick.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <string>
#include <unistd.h>

namespace commtest {
namespace {

// The lines a thread read from: it counts itself out of each as it ends.
struct LinesRead {
    ~LinesRead()
    {
        for (auto& running : lines)
            --*running;
    }
    bool Has(const std::shared_ptr<std::atomic<int>>& line) const
    {
        // Each entry keeps its counter alive, so the counter of a later line cannot get the same
        // address and be mistaken for it.
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    std::vector<std::shared_ptr<std::atomic<int>>> lines;
};

thread_local LinesRead t_linesRead;

}  // namespace

FakeSerialLine::FakeSerialLine()
{
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) == 0) {
        m_fd = fds[0];
        m_peer = fds[1];
        ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) | O_NONBLOCK);
    }
}

FakeSerialLine::~FakeSerialLine()
{
    ::close(m_fd);
    ::close(m_peer);
}

std::string FakeSerialLine::OpenedPath()
{
    std::lock_guard guard(m_lock);
    return m_path;
}

plat::SerialParams FakeSerialLine::Applied()
{
    std::lock_guard guard(m_lock);
    return m_params;
}

int FakeSerialLine::Open(const std::string& path)
{
    if (m_openError)
        return m_openError;
    std::lock_guard guard(m_lock);
    m_path = path;
    ++m_opens;
    m_open = true;
    m_dtr.push_back(true);
    return 0;
}

void FakeSerialLine::Close()
{
    if (m_open) {
        std::lock_guard guard(m_lock);
        m_dtr.push_back(false);
    }
    m_open = false;
    // The closing thread does not count against itself: with 2 readers, itself among them, 1 is
    // left and the flag becomes true.
    if (m_closeUnderReader)
        *m_closeUnderReader = *m_runningReaders - (t_linesRead.Has(m_runningReaders) ? 1 : 0) > 0;
}

int FakeSerialLine::SetModemLines(bool on)
{
    std::lock_guard guard(m_lock);
    m_dtr.push_back(on);
    return 0;
}

int FakeSerialLine::ReadCarrier(bool& on)
{
    // Read once, so that the test and the result agree even if SetCarrier runs in between.
    const int carrier = m_carrier;
    if (carrier < 0)
        return ENOTTY;
    on = carrier != 0;
    return 0;
}

std::vector<bool> FakeSerialLine::DtrChanges()
{
    std::lock_guard guard(m_lock);
    return m_dtr;
}

int FakeSerialLine::Apply(const plat::SerialParams& params)
{
    std::lock_guard guard(m_lock);
    m_params = params;
    return 0;
}

ssize_t FakeSerialLine::Read(void* buf, size_t max)
{
    if (!t_linesRead.Has(m_runningReaders)) {
        ++*m_runningReaders;
        t_linesRead.lines.push_back(m_runningReaders);
    }
    m_everRead = true;
    const ssize_t n = ::read(m_fd, buf, max);
    return n < 0 ? -errno : n;
}

int FakeSerialLine::SetBreak(bool on)
{
    if (on) {
        m_breakStart = GetTickCount();
    } else {
        // Stored before the count goes up, so a test that waits for Breaks() finds the matching
        // length.
        m_lastBreakMs = GetTickCount() - m_breakStart;
        ++m_breaks;
    }
    return 0;
}

}  // namespace commtest
