#include "RawCall.h"

#include "COMM/redirector/RPCPacket.h"
#include "COMM/redirector/RedirConnection.h"

#include <cerrno>
#include <algorithm>
#include <chrono>
#include <vector>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace srvtest {

namespace {

using Clock = std::chrono::steady_clock;

void PutLE(std::string& bytes, uint32_t value, int count)
{
    for (int k = 0; k < count; ++k)
        bytes.push_back(char(value >> (8 * k)));
}

int MsLeft(Clock::time_point end)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    return left > 0 ? int(left) : 0;
}

}  // namespace

RawCall::RawCall(uint16_t port, int receiveBuffer)
    : m_fd(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0))
{
    if (receiveBuffer != 0)
        ::setsockopt(m_fd.Get(), SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(m_fd.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
        return;
    pollfd p{m_fd.Get(), POLLOUT, 0};
    int error = 0;
    socklen_t size = sizeof error;
    if (errno != EINPROGRESS || ::poll(&p, 1, 5000) != 1 ||
        ::getsockopt(m_fd.Get(), SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0)
        m_fd = plat::testing::UniqueFd();
}

std::string RawCall::RequestPacket(WORD id, int target, const std::string& data)
{
    std::string packet;
    packet.push_back(char(kRPCRequest));
    packet.push_back(char(RPCPacketTp::kFirstPart | (id % 127 + 1)));
    PutLE(packet, CRPCPacket::kRequestHeadSize - RPCPacketTp::kSize + uint32_t(data.size()), 4);
    PutLE(packet, uint32_t(target), 4);
    PutLE(packet, 0, 4);           // key
    PutLE(packet, 0xFFFFFFFF, 4);  // job parameter
    PutLE(packet, id, 2);
    PutLE(packet, uint32_t(data.size()), 4);
    return packet + data;
}

std::string RawCall::KeepAlivePacket(WORD id)
{
    const std::string command = {0, 0, 5, 0, 0, 0, 0, 0};  // {0, command 5, no data}
    return RequestPacket(id, CRedirConnection::kServerTarget, command);
}

size_t RawCall::WriteSome(const std::string& bytes)
{
    const ssize_t n = ::send(m_fd.Get(), bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    return n > 0 ? size_t(n) : 0;
}

size_t RawCall::WriteRepeated(const std::string& bytes)
{
    const size_t n = WriteSome(bytes.substr(m_repeatAt));
    m_repeatAt = (m_repeatAt + n) % bytes.size();
    return n;
}

bool RawCall::Writable(int ms)
{
    pollfd p{m_fd.Get(), POLLOUT, 0};
    return ::poll(&p, 1, ms) == 1 && (p.revents & POLLOUT);
}

bool RawCall::DropReplies()
{
    char drop[65536];
    for (;;) {
        const ssize_t n = ::recv(m_fd.Get(), drop, sizeof drop, MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN))
            return false;
        if (n < 0)
            return true;
    }
}

bool RawCall::Pump(const std::string& bytes, int ms)
{
    pollfd p{m_fd.Get(), POLLIN | POLLOUT, 0};
    if (::poll(&p, 1, ms) != 1)
        return true;
    if ((p.revents & POLLIN) && !DropReplies())
        return false;
    if (p.revents & POLLOUT)
        WriteRepeated(bytes);
    return !(p.revents & (POLLERR | POLLHUP));
}

bool RawCall::ClosedByServer(int ms)
{
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        pollfd p{m_fd.Get(), POLLIN, 0};
        if (::poll(&p, 1, MsLeft(end)) != 1)
            return false;
        if (!DropReplies())
            return true;
    }
}

std::chrono::milliseconds TimedKeepAlive(Client& client, DWORD& result)
{
    const Clock::time_point start = Clock::now();
    std::string reply;
    result = client.Send(Block(5, ""), reply);
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
}

void RawCall::Reset()
{
    const linger abort{1, 0};
    ::setsockopt(m_fd.Get(), SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    m_fd = plat::testing::UniqueFd();
}

std::string RawCall::Read(size_t count, int ms)
{
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
    std::string bytes(count, '\0');
    size_t got = 0;
    for (pollfd p{m_fd.Get(), POLLIN, 0}; got < count && ::poll(&p, 1, MsLeft(end)) == 1;) {
        const ssize_t n = ::recv(m_fd.Get(), bytes.data() + got, count - got, MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN))
            break;
        got += size_t(std::max<ssize_t>(n, 0));
    }
    bytes.resize(got);
    return bytes;
}

void RawCall::EndInput()
{
    ::shutdown(m_fd.Get(), SHUT_WR);
}

std::string RawCall::ReadToEnd(int ms, bool& closed)
{
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
    std::string bytes;
    char buffer[4096];
    closed = false;
    for (pollfd p{m_fd.Get(), POLLIN, 0}; ::poll(&p, 1, MsLeft(end)) == 1;) {
        const ssize_t n = ::recv(m_fd.Get(), buffer, sizeof buffer, MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN)) {
            closed = true;
            break;
        }
        if (n > 0)
            bytes.append(buffer, size_t(n));
    }
    return bytes;
}

bool RawCall::ResetByServer(int ms)
{
    pollfd p{m_fd.Get(), 0, 0};
    return ::poll(&p, 1, ms) == 1 && (p.revents & (POLLERR | POLLHUP));
}

uint64_t RawCall::ReadReply(int ms, ReadPace pace)
{
    constexpr size_t kExtension = CRPCPacket::kReplyHeadSize - RPCPacketTp::kSize;  // result, id, length
    constexpr int kPaceMs = 100;
    const Clock::time_point start = Clock::now();
    const Clock::time_point end = start + std::chrono::milliseconds(ms);
    std::string head;        // of the part under way, or the reply's extension
    uint64_t partLeft = 0;   // bytes of the part's body still to come
    uint64_t body = 0;       // of all parts so far
    uint64_t announced = 0;  // the reply's data length, once its extension came
    uint64_t taken = 0;
    std::vector<char> buffer(65536);
    while (body < kExtension + announced) {
        size_t allowed = buffer.size();
        const auto passed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        if (passed < pace.forMs) {
            const uint64_t bursts = uint64_t(passed / pace.everyMs + 1);
            const uint64_t due = pace.bytesPerSecond * uint64_t(pace.everyMs) * bursts / 1000;
            allowed = size_t(std::min<uint64_t>(allowed, due > taken ? due - taken : 0));
        }
        pollfd p{m_fd.Get(), short(allowed != 0 ? POLLIN : 0), 0};
        if (MsLeft(end) == 0 || (::poll(&p, 1, std::min(MsLeft(end), kPaceMs)) == 1 && !(p.revents & POLLIN)))
            break;  // out of time, or the line ended
        if (allowed == 0 || !(p.revents & POLLIN))
            continue;
        const ssize_t n = ::recv(m_fd.Get(), buffer.data(), allowed, MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN))
            break;
        for (ssize_t k = 0; k < n; ++k) {
            ++taken;
            if (partLeft == 0) {
                head.push_back(buffer[size_t(k)]);
                if (head.size() == RPCPacketTp::kSize) {
                    partLeft = BYTE(head[2]) | BYTE(head[3]) << 8 | BYTE(head[4]) << 16 | uint64_t(BYTE(head[5])) << 24;
                    head.clear();
                }
                continue;
            }
            --partLeft;
            if (++body <= kExtension)
                head.push_back(buffer[size_t(k)]);
            if (body == kExtension) {
                announced = BYTE(head[6]) | BYTE(head[7]) << 8 | BYTE(head[8]) << 16 | uint64_t(BYTE(head[9])) << 24;
                head.clear();
            }
        }
    }
    return body > kExtension ? body - kExtension : 0;
}

std::optional<size_t> RawCall::QueuedAtServer(uint16_t serverPort) const
{
    sockaddr_in own{};
    socklen_t size = sizeof own;
    if (::getsockname(m_fd.Get(), reinterpret_cast<sockaddr*>(&own), &size) != 0)
        return std::nullopt;
    return srvtest::QueuedAtServer(serverPort, ntohs(own.sin_port));
}

}  // namespace srvtest
