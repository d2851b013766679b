#include "PLATFORM/system/ProgramClaim.h"

#include "PLATFORM/net/LocalSocket.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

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
    return lock.empty() ? lock : lock.substr(0, lock.size() - 5) + ".sock";
}

int MsLeft(ClaimClock::time_point end)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - ClaimClock::now()).count();
    return left > 0 ? int(left) : 0;
}

bool WaitReadable(int fd, ClaimClock::time_point end)
{
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, MsLeft(end)) > 0;
}

// Up to the first line end; false at a timeout, a close or too long a line.
bool ReadLine(int fd, ClaimClock::time_point end, std::string& line)
{
    char buffer[512];
    while (line.size() <= kMaxMessage) {
        if (!WaitReadable(fd, end))
            return false;
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got <= 0)
            return false;
        line.append(buffer, size_t(got));
        if (const size_t newline = line.find('\n'); newline != std::string::npos) {
            line.resize(newline);
            return true;
        }
    }
    return false;
}

bool SendAll(int fd, const std::string& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t put = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (put <= 0)
            return false;
        sent += size_t(put);
    }
    return true;
}

}  // namespace

ProgramClaim::~ProgramClaim()
{
    if (m_listener >= 0)
        ::close(m_listener);
}

bool ProgramClaim::Claim(const std::string& name)
{
    if (m_listener >= 0 || !m_lock.Acquire(name))
        return false;
    // Only the holder of the lock listens: a socket file left by a crashed
    // holder is replaced.
    m_listener = net::LocalListen(SocketPath(name));
    if (m_listener >= 0)
        return true;
    m_lock.Release();
    return false;
}

std::vector<std::string> ProgramClaim::TakeMessages(int waitMs)
{
    std::vector<std::string> messages;
    if (m_listener < 0)
        return messages;
    for (;;) {
        const int caller = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (caller < 0)
            break;
        std::string line;
        if (ReadLine(caller, ClaimClock::now() + std::chrono::milliseconds(waitMs), line) &&
            SendAll(caller, std::string(1, kTaken)))
            messages.push_back(std::move(line));
        ::close(caller);
    }
    return messages;
}

bool ProgramClaim::HandOver(const std::string& name, const std::string& message, int timeoutMs)
{
    if (message.find('\n') != std::string::npos || message.size() > kMaxMessage)
        return false;
    const ClaimClock::time_point end = ClaimClock::now() + std::chrono::milliseconds(timeoutMs);
    const std::string path = SocketPath(name);
    for (;;) {
        const int fd = net::LocalConnect(path);
        if (fd >= 0) {
            char taken = 0;
            const bool sent = SendAll(fd, message + "\n");
            const bool answered = sent && WaitReadable(fd, end) && ::recv(fd, &taken, 1, 0) == 1;
            ::close(fd);
            return answered && taken == kTaken;
        }
        // The holder may not listen yet.
        if (MsLeft(end) == 0)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

}  // namespace plat
