#include "PLATFORM/sync/Event.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <system_error>
#include <thread>
#include <vector>

CEvent::CEvent(bool initiallySet, bool manualReset)
    : m_fd(eventfd(initiallySet ? 1 : 0, EFD_NONBLOCK | EFD_CLOEXEC)), m_manualReset(manualReset),
      m_maybeSet(initiallySet)
{
    if (m_fd < 0)
        throw std::system_error(errno, std::generic_category(), "eventfd");
}

CEvent::~CEvent()
{
    while (m_setters.load(std::memory_order_acquire) != 0)
        std::this_thread::yield();
    close(m_fd);
}

bool CEvent::SetEvent()
{
    m_setters.fetch_add(1, std::memory_order_acq_rel);
    const uint64_t one = 1;
    // EAGAIN means the counter is full, which is still "set".
    const bool set = write(m_fd, &one, sizeof one) == sizeof one || errno == EAGAIN;
    // After the write: a reset that sees the flag drains what was written.
    m_maybeSet.store(true, std::memory_order_release);
    m_setters.fetch_sub(1, std::memory_order_release);
    return set;
}

bool CEvent::ResetEvent()
{
    // A Set under way may have written without raising the flag yet (its
    // waiter can wake and reset in between): drain then too. Asked before the
    // flag, so a Set that ends meanwhile has raised it.
    const bool setting = m_setters.load(std::memory_order_acquire) != 0;
    // Not set since the last drain: the read would find nothing.
    if (!m_maybeSet.exchange(false, std::memory_order_acq_rel) && !setting)
        return true;
    uint64_t count = 0;
    return read(m_fd, &count, sizeof count) == sizeof count || errno == EAGAIN;
}

bool CEvent::Consume()
{
    // Cleared before the read: a Set after it raises the flag again.
    m_maybeSet.store(false, std::memory_order_release);
    // Reading takes the whole counter, so several Sets still wake one wait.
    uint64_t count = 0;
    return read(m_fd, &count, sizeof count) == sizeof count;
}

uint32_t CEvent::Wait(uint32_t ms)
{
    CEvent* self = this;
    return plat::WaitForAny(std::span<CEvent* const>(&self, 1), {}, ms);
}

namespace plat {
namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds poll() may still sleep; -1 for no limit.
int PollTimeout(uint32_t ms, Clock::time_point start)
{
    if (ms == INFINITE)
        return -1;
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    const long long left = static_cast<long long>(ms) - elapsed;
    return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, INT_MAX));
}

short ToPoll(short wanted)
{
    return static_cast<short>(((wanted & kFdReadable) ? POLLIN | POLLRDHUP : 0) |
                              ((wanted & kFdWritable) ? POLLOUT : 0));
}

short FromPoll(short revents)
{
    return static_cast<short>(((revents & POLLIN) ? kFdReadable : 0) |
                              ((revents & POLLOUT) ? kFdWritable : 0) |
                              ((revents & POLLHUP) ? kFdHangup : 0) |
                              ((revents & POLLERR) ? kFdError : 0) |
                              ((revents & POLLRDHUP) ? kFdPeerClosed : 0));
}

}  // namespace

uint32_t WaitForAny(std::span<CEvent* const> events, std::span<WaitFd> fds, uint32_t ms)
{
    std::vector<pollfd> set;
    set.reserve(events.size() + fds.size());
    for (CEvent* event : events) {
        if (!event)
            return WAIT_FAILED;
        set.push_back({event->Fd(), POLLIN, 0});
    }
    for (const WaitFd& wfd : fds)
        set.push_back({wfd.fd, ToPoll(wfd.wanted), 0});

    const Clock::time_point start = Clock::now();
    for (;;) {
        const int timeout = PollTimeout(ms, start);
        const int n = poll(set.data(), set.size(), timeout);
        if (n < 0 && errno != EINTR)
            return WAIT_FAILED;
        if (n == 0 && timeout == 0)
            return WAIT_TIMEOUT;
        if (n <= 0)
            continue;  // interrupted, or a clamped long time-out ran out
        for (const pollfd& p : set)
            if (p.revents & POLLNVAL)
                return WAIT_FAILED;

        uint32_t found = WAIT_FAILED;
        for (size_t i = 0; i < events.size() && found == WAIT_FAILED; ++i)
            if ((set[i].revents & POLLIN) && (events[i]->IsManualReset() || events[i]->Consume())) {
                events[i]->AcquireSetters();
                found = WAIT_OBJECT_0 + static_cast<uint32_t>(i);
            }
        for (size_t j = 0; j < fds.size(); ++j) {
            fds[j].ready = FromPoll(set[events.size() + j].revents);
            if (found == WAIT_FAILED && fds[j].ready)
                found = WAIT_OBJECT_0 + static_cast<uint32_t>(events.size() + j);
        }
        if (found != WAIT_FAILED)
            return found;
        // Every set event was an auto-reset one that another wait took first.
    }
}

}  // namespace plat
