/*
 * Lets one program own a name and receive one-line messages from later ones over a local socket.
 * Claim takes the lock before it listens; TakeMessages then accepts callers, collects their
 * partial lines across calls and answers each full line with one byte. HandOver is the other end:
 * it connects, sends its line and counts the message as delivered only when that byte comes back.
 */
#include "PLATFORM/system/ProgramClaim.h"

#include "PLATFORM/net/LocalSocket.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

namespace plat {

namespace {

using ClaimClock = std::chrono::steady_clock;

constexpr size_t kMaxMessage = 4096;
constexpr char kTaken = '1';

std::string SocketPath(const std::string& name)
{
    const std::string lock = InstanceLock::LockPath(name);
    // Drops the five characters of ".lock", so "/run/app.lock" becomes "/run/app.sock".
    return lock.empty() ? lock : lock.substr(0, lock.size() - 5) + ".sock";
}

int MsLeft(ClaimClock::time_point end)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - ClaimClock::now()).count();
    return left > 0 ? int(left) : 0;
}

bool WaitFor(int fd, short events, ClaimClock::time_point end)
{
    pollfd p{fd, events, 0};
    return ::poll(&p, 1, MsLeft(end)) > 0;
}

enum class LineState { Complete, Incomplete, Failed };

// What has come of a caller's line so far, without waiting; failed at a
// close or too long a line.
LineState ReadAvailable(int fd, std::string& line)
{
    char buffer[512];
    for (;;) {
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return LineState::Incomplete;
        // Zero bytes mean that the peer closed before its newline came.
        if (got <= 0)
            return LineState::Failed;
        line.append(buffer, size_t(got));
        if (const size_t newline = line.find('\n'); newline != std::string::npos) {
            line.resize(newline);
            return LineState::Complete;
        }
        // Tested after the newline search, so a message of exactly 4096 bytes still gets through
        // with its newline.
        if (line.size() > kMaxMessage)
            return LineState::Failed;
    }
}

bool SendAll(int fd, const std::string& bytes, ClaimClock::time_point end)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t put = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (put > 0) {
            sent += size_t(put);
            continue;
        }
        // A full send buffer is waited out until the deadline; other errors end the attempt.
        if (put == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) || !WaitFor(fd, POLLOUT, end))
            return false;
    }
    return true;
}

}  // namespace

ProgramClaim::~ProgramClaim()
{
    // The sockets close here, before the member m_lock is destroyed and frees the name for another
    // program.
    for (const Caller& caller : m_callers)
        ::close(caller.fd);
    if (m_listener >= 0)
        ::close(m_listener);
}

bool ProgramClaim::Claim(const std::string& name)
{
    m_error = 0;
    // A second Claim on the same object fails with Error 0 and leaves the first claim in place.
    if (m_listener >= 0)
        return false;
    if (!m_lock.Acquire(name)) {
        m_error = m_lock.Error();
        return false;
    }
    // Only the holder of the lock listens: a socket file left by a crashed
    // holder is replaced.
    m_listener = net::LocalListen(SocketPath(name), &m_error);
    if (m_listener >= 0)
        return true;
    // Without a listener the name must be free again, or no other program could claim it.
    m_lock.Release();
    return false;
}

void ProgramClaim::AcceptCallers(int lineMs)
{
    for (;;) {
        const int caller = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (caller < 0)
            return;
        // The time limit is fixed at acceptance, so a caller that sends byte by byte cannot extend
        // it.
        m_callers.push_back({caller, {}, ClaimClock::now() + std::chrono::milliseconds(lineMs)});
    }
}

std::vector<std::string> ProgramClaim::TakeMessages(int lineMs)
{
    std::vector<std::string> messages;
    if (m_listener < 0)
        return messages;
    AcceptCallers(lineMs);
    const ClaimClock::time_point now = ClaimClock::now();
    std::erase_if(m_callers, [&](Caller& caller) {
        const LineState state = ReadAvailable(caller.fd, caller.line);
        if (state == LineState::Incomplete && now < caller.end)
            return false;
        // Passing now as the deadline keeps the answer from waiting. A message whose answer cannot
        // be sent is left out, since its sender will report failure.
        if (state == LineState::Complete && SendAll(caller.fd, std::string(1, kTaken), now))
            messages.push_back(std::move(caller.line));
        ::close(caller.fd);
        return true;
    });
    return messages;
}

bool ProgramClaim::HandOver(const std::string& name, const std::string& message, int timeoutMs)
{
    if (message.find('\n') != std::string::npos || message.size() > kMaxMessage)
        return false;
    // One deadline covers connecting, sending and waiting for the answer.
    const ClaimClock::time_point end = ClaimClock::now() + std::chrono::milliseconds(timeoutMs);
    const std::string path = SocketPath(name);
    for (;;) {
        // Not blocking: a holder whose queue is full would hold the connect without end.
        const int fd = net::LocalConnectNonBlocking(path);
        if (fd >= 0) {
            char taken = 0;
            const bool sent = SendAll(fd, message + "\n", end);
            const bool answered = sent && WaitFor(fd, POLLIN, end) && ::recv(fd, &taken, 1, MSG_DONTWAIT) == 1;
            ::close(fd);
            // Once connected there is no retry: the line may already have been taken, and sending
            // it again could deliver it twice.
            return answered && taken == kTaken;
        }
        // The holder may not listen yet, or not accept for now.
        const int left = MsLeft(end);
        if (left == 0)
            return false;
        // Sleeps 50 ms between attempts, or less near the end: with 20 ms left it sleeps 20.
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(left, 50)));
    }
}

}  // namespace plat
