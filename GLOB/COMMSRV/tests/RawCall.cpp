/*
 * Builds RPC packets byte by byte and moves them over a non-blocking loopback TCP socket, so that
 * a test decides when bytes are written, read or left lying. The packet builders end in Parts,
 * which cuts a body into parts; NextPacket and ReadReply put such parts together again. Waiting is
 * done in poll, not in send or recv. The socket and the place in the repeated bytes are all the
 * state, without a lock. Bytes once read are gone, so a read that stops inside a packet leaves
 * NextPacket out of step.
 */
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

// Lowest byte first, whatever the host's order: 0x0102 with count 2 gives 02 01. Bytes of value
// above count are cut off.
void PutLE(std::string& bytes, uint32_t value, int count)
{
    for (int k = 0; k < count; ++k)
        bytes.push_back(char(value >> (8 * k)));
}

// The caller makes sure that at + count lies within bytes. The cast to BYTE keeps a char of 0x80
// or more from spreading its sign over the higher bytes.
uint64_t LE(const std::string& bytes, size_t at, int count)
{
    uint64_t value = 0;
    for (int k = 0; k < count; ++k)
        value |= uint64_t(BYTE(bytes[at + size_t(k)])) << (8 * k);
    return value;
}

// Not below 0, because poll takes a negative time as a wait without end; 0 makes it look once and
// return.
int MsLeft(Clock::time_point end)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    return left > 0 ? int(left) : 0;
}

}  // namespace

RawCall::RawCall(uint16_t port, int receiveBuffer, int sendBuffer)
    : m_fd(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0))
{
    // Buffer sizes are set before connect, since TCP agrees on its window scaling in the
    // handshake.
    if (receiveBuffer != 0)
        ::setsockopt(m_fd.Get(), SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    if (sendBuffer != 0)
        ::setsockopt(m_fd.Get(), SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(m_fd.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
        return;
    pollfd p{m_fd.Get(), POLLOUT, 0};
    int error = 0;
    socklen_t size = sizeof error;
    // A non-blocking connect normally reports EINPROGRESS. Poll then tells that it ended, and
    // SO_ERROR whether it succeeded. Any failure empties m_fd, which is what Connected() looks at.
    if (errno != EINPROGRESS || ::poll(&p, 1, 5000) != 1 ||
        ::getsockopt(m_fd.Get(), SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0)
        m_fd = plat::testing::UniqueFd();
}

// The extension takes 4 + 4 + 4 + 2 + 4 = 18 bytes, with the id at offset 12 and the data length
// at 14, where NextPacket looks for them.
std::string RawCall::RequestPacket(WORD id, int target, const std::string& data)
{
    std::string extension;
    PutLE(extension, uint32_t(target), 4);
    PutLE(extension, 0, 4);           // key
    PutLE(extension, 0xFFFFFFFF, 4);  // job parameter
    PutLE(extension, id, 2);
    PutLE(extension, uint32_t(data.size()), 4);
    // The part number stays within 1 to 127 and repeats: ids 1 and 128 both give 2. The full id
    // travels in the extension.
    return Parts(kRPCRequest, BYTE(id % 127 + 1), extension + data);
}

// Ten bytes of extension: result at 0, id at 4, data length at 6. ReadReply and NextPacket rely on
// these offsets.
std::string RawCall::ReplyPacket(WORD id, DWORD result, const std::string& data)
{
    std::string extension;
    PutLE(extension, result, 4);
    PutLE(extension, id, 2);
    PutLE(extension, uint32_t(data.size()), 4);
    return Parts(kRPCReply, BYTE(id % 127 + 1), extension + data);
}

std::string RawCall::SharePacket(int target)
{
    std::string body;
    PutLE(body, uint32_t(target), 4);
    PutLE(body, 0, 4);  // key
    return Parts(kRPCShare, 1, body);
}

std::string RawCall::CancelPacket(WORD id)
{
    std::string body;
    PutLE(body, id, 2);
    body.push_back(1);  // a reply wanted
    return Parts(kRPCCancelRequest, 1, body);
}

std::string RawCall::Parts(BYTE type, BYTE number, const std::string& body)
{
    constexpr size_t kHead = 6;  // type, number, length
    std::string parts;
    parts.reserve(body.size() + kHead * (body.size() / CRPCPacket::kMaxPartSlice + 1));
    size_t at = 0;
    // The body is tested after the first round, so an empty one still gives a packet of its head
    // alone. A body one byte over kMaxPartSlice gives two parts, the second with length 1 and
    // without kFirstPart.
    do {
        const size_t length = std::min<size_t>(body.size() - at, CRPCPacket::kMaxPartSlice);
        parts.push_back(char(type));
        parts.push_back(char(number | (at == 0 ? RPCPacketTp::kFirstPart : 0)));
        PutLE(parts, uint32_t(length), 4);
        parts.append(body, at, length);
        at += length;
    } while (at < body.size());
    return parts;
}

std::string RawCall::RequestPackets(WORD count, int target, const std::string& data)
{
    std::string requests;
    for (WORD id = 1; id <= count; ++id)
        requests += RequestPacket(id, target, data);
    return requests;
}

std::string RawCall::KeepAlivePacket(WORD id)
{
    // Built from a list of chars, since a string literal would end at its first zero byte.
    const std::string command = {0, 0, 5, 0, 0, 0, 0, 0};  // {0, command 5, no data}
    return RequestPacket(id, CRedirConnection::kServerTarget, command);
}

// MSG_NOSIGNAL turns a write to a closed line into an error instead of a SIGPIPE that would end
// the test process. A full buffer and an error both give 0.
size_t RawCall::WriteSome(std::string_view bytes)
{
    const ssize_t n = ::send(m_fd.Get(), bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    return n > 0 ? size_t(n) : 0;
}

// Pass the same, non-empty bytes on each call, as m_repeatAt is an offset into them. With 10 bytes
// and the offset at 8, at most 2 are written, which brings it back to 0.
size_t RawCall::WriteRepeated(const std::string& bytes)
{
    const size_t n = WriteSome(std::string_view(bytes).substr(m_repeatAt));
    m_repeatAt = (m_repeatAt + n) % bytes.size();
    return n;
}

bool RawCall::Writable(int ms)
{
    pollfd p{m_fd.Get(), POLLOUT, 0};
    return ::poll(&p, 1, ms) == 1 && (p.revents & POLLOUT);
}

// An end or an error counts as well, so that the read that follows finds it.
bool RawCall::Readable(int ms)
{
    pollfd p{m_fd.Get(), POLLIN, 0};
    return ::poll(&p, 1, ms) == 1;
}

bool RawCall::DropReplies()
{
    char drop[65536];
    for (;;) {
        const ssize_t n = ::recv(m_fd.Get(), drop, sizeof drop, MSG_DONTWAIT);
        // End of stream, or an error such as a reset; EAGAIN only means that nothing more is
        // waiting.
        if (n == 0 || (n < 0 && errno != EAGAIN))
            return false;
        if (n < 0)
            return true;
    }
}

bool RawCall::Pump(const std::string& bytes, int ms)
{
    pollfd p{m_fd.Get(), POLLIN | POLLOUT, 0};
    // Silence is no sign of a close, so a timeout gives true.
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
        // Poll reports data and the line's end alike; only the read tells them apart.
        if (!DropReplies())
            return true;
    }
}

std::chrono::milliseconds TimedKeepAlive(Client& client, DWORD& result)
{
    const Clock::time_point start = Clock::now();
    std::string reply;
    // A failed send is timed too, so look at result before trusting the time.
    result = client.Send(Block(5, ""), reply);
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
}

void RawCall::Reset()
{
    const linger abort{1, 0};
    ::setsockopt(m_fd.Get(), SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    // Letting go of the descriptor closes it, and the linger option acts at that moment, so it has
    // to be set first. Bytes not yet sent are dropped.
    m_fd = plat::testing::UniqueFd();
}

// A result shorter than count means that time ran out, the line ended or it failed; callers
// compare the sizes.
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
        // An error such as a reset counts as closed too, and what came before it is still
        // returned.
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
    // With no events asked for, poll still reports errors and hang-ups, while unread replies do
    // not wake it.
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
    // Until the extension is whole, announced is 0 and the loop waits for those first bytes; after
    // that the limit grows by the data length they gave.
    while (body < kExtension + announced) {
        size_t allowed = buffer.size();
        const auto passed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        if (passed < pace.forMs) {
            const uint64_t bursts = uint64_t(passed / pace.everyMs + 1);
            // The allowance grows in steps. With 1000 bytes per second and everyMs 100, at 250 ms
            // the third burst has begun and 300 bytes are due; if 250 were taken, 50 may be read
            // now.
            const uint64_t due = pace.bytesPerSecond * uint64_t(pace.everyMs) * bursts / 1000;
            allowed = size_t(std::min<uint64_t>(allowed, due > taken ? due - taken : 0));
        }
        // When nothing may be read yet, POLLIN is left out, or waiting bytes would wake poll at
        // once and the loop would spin. The kPaceMs cap brings it back to work out the allowance
        // anew.
        pollfd p{m_fd.Get(), short(allowed != 0 ? POLLIN : 0), 0};
        if (MsLeft(end) == 0 || (::poll(&p, 1, std::min(MsLeft(end), kPaceMs)) == 1 && !(p.revents & POLLIN)))
            break;  // out of time, or the line ended
        if (allowed == 0 || !(p.revents & POLLIN))
            continue;
        const ssize_t n = ::recv(m_fd.Get(), buffer.data(), allowed, MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN))
            break;
        if (n < 0)
            continue;
        taken += uint64_t(n);
        for (size_t k = 0; k < size_t(n); ++k) {
            if (partLeft != 0 && body >= kExtension) {
                // Data: counted, not looked at.
                const size_t skipped = size_t(std::min<uint64_t>(partLeft, size_t(n) - k));
                partLeft -= skipped;
                body += skipped;
                // One less than was skipped, because the for loop adds the last step itself.
                k += skipped - 1;
                continue;
            }
            if (partLeft == 0) {
                head.push_back(buffer[k]);
                if (head.size() == RPCPacketTp::kSize) {
                    // The highest byte is widened before its shift, so that a length of 0x80000000
                    // or more does not turn negative.
                    partLeft = BYTE(head[2]) | BYTE(head[3]) << 8 | BYTE(head[4]) << 16 | uint64_t(BYTE(head[5])) << 24;
                    head.clear();
                }
                continue;
            }
            --partLeft;
            // Counted before the comparison, so the extension's last byte is still kept and the
            // length can be read from head right below.
            if (++body <= kExtension)
                head.push_back(buffer[k]);
            if (body == kExtension) {
                announced = BYTE(head[6]) | BYTE(head[7]) << 8 | BYTE(head[8]) << 16 | uint64_t(BYTE(head[9])) << 24;
                head.clear();
            }
        }
    }
    // Extension bytes do not count as data, and a reply cut off inside its extension gives 0.
    return body > kExtension ? body - kExtension : 0;
}

// False can leave part of a packet on the line, and the server would take whatever is written next
// as its continuation.
bool RawCall::WriteAll(const std::string& bytes, int ms)
{
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
    size_t written = 0;
    // A line in error stays writable: the time bounds the loop.
    while (written < bytes.size() && MsLeft(end) > 0 && Writable(MsLeft(end)))
        written += WriteSome(std::string_view(bytes).substr(written));
    return written == bytes.size();
}

std::optional<RawCall::Packet> RawCall::NextPacket(int ms)
{
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
    Packet packet;
    std::string body;
    size_t extension = 0;
    uint64_t announced = 0;
    do {
        // One deadline covers all parts, so each read gets only the time the earlier ones left.
        const std::string head = Read(RPCPacketTp::kSize, MsLeft(end));
        if (head.size() != RPCPacketTp::kSize)
            return std::nullopt;
        const size_t length = LE(head, 2, 4);
        const std::string part = Read(length, MsLeft(end));
        if (part.size() != length)
            return std::nullopt;
        body += part;
        // Only the first part sets the type and the extension's size. For other types the whole
        // first part counts as extension, which ends the loop after it and leaves data empty.
        if (extension == 0) {
            packet.type = BYTE(head[0]);
            extension = packet.type == kRPCRequest ? CRPCPacket::kRequestHeadSize - RPCPacketTp::kSize
                        : packet.type == kRPCReply ? CRPCPacket::kReplyHeadSize - RPCPacketTp::kSize
                                                   : body.size();
            // The fixed fields have to arrive whole in the first part, since they are read right
            // below.
            if (body.size() < extension)
                return std::nullopt;
            announced = packet.type == kRPCRequest ? LE(body, 14, 4) : packet.type == kRPCReply ? LE(body, 6, 4) : 0;
        }
    } while (body.size() < extension + announced);
    if (packet.type == kRPCRequest) {
        // The cast brings an application's negative id back: -2 travels as 0xFFFFFFFE.
        packet.target = int(LE(body, 0, 4));
        packet.id = WORD(LE(body, 12, 2));
    } else if (packet.type == kRPCReply) {
        packet.result = DWORD(LE(body, 0, 4));
        packet.id = WORD(LE(body, 4, 2));
    }
    packet.data = body.substr(extension);
    return packet;
}

std::optional<size_t> RawCall::QueuedAtServer(uint16_t serverPort) const
{
    sockaddr_in own{};
    socklen_t size = sizeof own;
    if (::getsockname(m_fd.Get(), reinterpret_cast<sockaddr*>(&own), &size) != 0)
        return std::nullopt;
    // This side's own port is the peer port of the server's socket, so the two ports pick out this
    // call among others. The port comes in network order and is turned round first.
    return srvtest::QueuedAtServer(serverPort, ntohs(own.sin_port));
}

}  // namespace srvtest
