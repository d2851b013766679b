/*
 * Wraps one loopback TCP socket, with waits built from a readiness check and a fixed end time. A
 * descriptor of -1 stands for no connection, and writes and reads then move no bytes, so a failed
 * connect needs no special care before them. The class owns its descriptor; moving hands it over,
 * which lets calls be kept in vectors.
 */
#include "SIM/bench/RawCaller.h"

#include "PLATFORM/net/Socket.h"
#include "PLATFORM/sync/Event.h"

#include <chrono>
#include <span>
#include <utility>
#include <vector>

namespace sim {

namespace {

// The conditions of fd within ms (0 when none came).
short WaitFor(int fd, short wanted, unsigned ms)
{
    plat::WaitFd w{fd, wanted, 0};
    return plat::WaitForAny({}, std::span(&w, 1), ms) == WAIT_OBJECT_0 ? w.ready : 0;
}

}  // namespace

RawCaller::RawCaller(uint16_t port, unsigned ms, int receiveBuffer)
{
    uint32_t loopback = 0;
    if (!plat::net::ParseDotted("127.0.0.1", loopback) || plat::net::Open(1, m_fd) != 0) {
        m_fd = -1;
        return;
    }
    // Comes before the connect, because TCP agrees on its window scale during the handshake.
    if (receiveBuffer != 0)
        plat::net::SetBufferSize(m_fd, false, receiveBuffer);
    int result = plat::net::Connect(m_fd, port, loopback);
    if (result == plat::net::kWouldBlock && ms != 0) {
        int pending = 0;
        // A connect under way makes the socket writable when it ends, whether it succeeded or was
        // refused, so the pending error decides between the two.
        result =
            (WaitFor(m_fd, plat::kFdWritable, ms) & plat::kFdWritable) && plat::net::PendingError(m_fd, pending) == 0
                ? pending
                : plat::net::kTimedOut;
    }
    if (result != 0 && !(result == plat::net::kWouldBlock && ms == 0)) {
        plat::net::Close(m_fd, false);
        m_fd = -1;
    }
}

// Leaves -1 behind, so the moved-from caller's destructor does not close the descriptor too.
RawCaller::RawCaller(RawCaller&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)), m_repeatAt(other.m_repeatAt) {}

RawCaller& RawCaller::operator=(RawCaller&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            plat::net::Close(m_fd, false);
        m_fd = std::exchange(other.m_fd, -1);
        m_repeatAt = other.m_repeatAt;
    }
    return *this;
}

RawCaller::~RawCaller()
{
    if (m_fd >= 0)
        plat::net::Close(m_fd, false);
}

size_t RawCaller::WriteSome(std::string_view bytes)
{
    size_t sent = 0;
    if (m_fd < 0 || plat::net::Send(m_fd, bytes.data(), bytes.size(), sent) != 0)
        return 0;
    return sent;
}

size_t RawCaller::WriteRepeated(const std::string& bytes)
{
    const size_t n = WriteSome(std::string_view(bytes).substr(m_repeatAt));
    // With 100 bytes and a position of 90, a write of 10 wraps to 0. The string must not be empty,
    // and must be the same on each call for the position to fit.
    m_repeatAt = (m_repeatAt + n) % bytes.size();
    return n;
}

bool RawCaller::WriteAll(std::string_view bytes, unsigned ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!bytes.empty()) {
        bytes.remove_prefix(WriteSome(bytes));
        // Measured against the fixed end, so that several waits share the one limit of ms.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (bytes.empty() || left.count() <= 0 ||
            !(WaitFor(m_fd, plat::kFdWritable, unsigned(left.count())) & plat::kFdWritable))
            break;
    }
    return bytes.empty();
}

std::string RawCaller::Take(size_t max, unsigned ms)
{
    std::string bytes(max, '\0');
    size_t n = 0;
    if (m_fd < 0 || !(WaitFor(m_fd, plat::kFdReadable, ms) & plat::kFdReadable) ||
        plat::net::Recv(m_fd, bytes.data(), max, n) != 0)
        n = 0;
    bytes.resize(n);
    return bytes;
}

size_t RawCaller::Read(size_t count, unsigned ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    std::vector<char> buffer(count);
    size_t got = 0;
    while (m_fd >= 0 && got < count) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !(WaitFor(m_fd, plat::kFdReadable, unsigned(left.count())) & plat::kFdReadable))
            break;
        size_t n = 0;
        // A receive of 0 bytes is the peer's end of the line; the count so far is returned.
        if (plat::net::Recv(m_fd, buffer.data() + got, count - got, n) != 0 || n == 0)
            break;
        got += n;
    }
    return got;
}

bool RawCaller::ClosedByServer() const
{
    const short ready = WaitFor(m_fd, plat::kFdReadable, 0);
    // Being readable alone does not count, since unread replies cause it too.
    return ready & (plat::kFdHangup | plat::kFdError | plat::kFdPeerClosed);
}

void RawCaller::Reset()
{
    if (m_fd >= 0)
        plat::net::Close(m_fd, true);
    // Keeps the destructor from closing a descriptor number that may by then belong to another
    // socket.
    m_fd = -1;
}

}  // namespace sim
