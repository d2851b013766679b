#pragma once

#include "CommSrvTestSupport.h"

#include "COMM/core/CommTypes.h"
#include "PLATFORM/testing/UniqueFd.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace srvtest {

// A receive buffer that a few thousand replies fill.
constexpr int kSmallReceiveBuffer = 4096;

// A reader's pace: at most bytesPerSecond for its first forMs, taken in
// bursts everyMs apart, then as fast as the bytes come.
struct ReadPace {
    size_t bytesPerSecond = 0;
    int forMs = 0;
    int everyMs = 100;
};

// A caller of the server's TCP port that writes its bytes itself, as a
// hostile peer would: it may never read, stay silent, or stop in a packet.
class RawCall {
public:
    // Connects within 5 s (Connected() tells); a receive or send buffer not
    // 0 is the socket's (a small one fills with few replies).
    explicit RawCall(uint16_t port, int receiveBuffer = 0, int sendBuffer = 0);
    bool Connected() const { return m_fd.Get() >= 0; }

    // A whole request for a target (an application's negative id): one
    // unsplit packet, or parts when it is larger than a part.
    static std::string RequestPacket(WORD id, int target, const std::string& data);
    // Requests 1 to count, each with the same data, one after the other.
    static std::string RequestPackets(WORD count, int target, const std::string& data);
    // The same for an application's reply, its share of a target, and a
    // cancel of a request that wants a reply.
    static std::string ReplyPacket(WORD id, DWORD result, const std::string& data);
    static std::string SharePacket(int target);
    static std::string CancelPacket(WORD id);
    // A whole keep-alive request for the server, as one unsplit packet.
    static std::string KeepAlivePacket(WORD id);
    // Writes what the socket takes now, without waiting; the count written.
    size_t WriteSome(std::string_view bytes);
    // The same with bytes repeated without end: each call goes on where the
    // last one stopped, so that packets stay whole.
    size_t WriteRepeated(const std::string& bytes);
    // Whether the line takes more bytes within ms.
    bool Writable(int ms);
    // Whether bytes (or the line's end) came within ms.
    bool Readable(int ms);
    // Writes all bytes within ms, waiting for the line; false when it took less.
    bool WriteAll(const std::string& bytes, int ms);
    // One whole packet that comes within ms: a request's or a reply's id,
    // a reply's result, a request's target, the data.
    struct Packet {
        BYTE type = 0;
        WORD id = 0;
        DWORD result = 0;
        int target = 0;
        std::string data;
    };
    std::optional<Packet> NextPacket(int ms);
    // Reads and drops what came; false when the server closed the call.
    bool DropReplies();
    // Waits up to ms for the line, then drops what came and writes the
    // repeated bytes as far as the line takes them; false when the server
    // closed the call.
    bool Pump(const std::string& bytes, int ms);
    // Whether the server closed the call within ms; replies are read and dropped.
    bool ClosedByServer(int ms);
    // The same without reading: the server reset a call it left unread.
    bool ResetByServer(int ms);
    // Ends the call with a reset (SO_LINGER {1, 0}), as a peer that gave up.
    void Reset();
    // Up to count bytes, as many as come within ms.
    std::string Read(size_t count, int ms);
    // Ends the call's sending side (a half-close): the server reads to its end.
    void EndInput();
    // What comes until the server closes the call, or ms passed; closed
    // tells which.
    std::string ReadToEnd(int ms, bool& closed);
    // Reads the parts of one reply at that pace until its data is whole, the
    // line ends, or ms passed; the count of its data bytes that came.
    uint64_t ReadReply(int ms, ReadPace pace = {});
    // The bytes the server's side of the call holds in its socket's send
    // queue, not taken by this side; empty when that socket is not found.
    // For a server in this process on serverPort.
    std::optional<size_t> QueuedAtServer(uint16_t serverPort) const;

private:
    static std::string Parts(BYTE type, BYTE number, const std::string& body);

    plat::testing::UniqueFd m_fd;
    size_t m_repeatAt = 0;
};

// An honest client's keep-alive, with the time it took.
std::chrono::milliseconds TimedKeepAlive(Client& client, DWORD& result);

// A long wait lowered for one test.
class LoweredWait {
public:
    LoweredWait(std::atomic<DWORD>& wait, DWORD ms) : m_wait(wait), m_saved(wait.exchange(ms)) {}
    ~LoweredWait() { m_wait = m_saved; }
    LoweredWait(const LoweredWait&) = delete;
    LoweredWait& operator=(const LoweredWait&) = delete;

private:
    std::atomic<DWORD>& m_wait;
    const DWORD m_saved;
};

}  // namespace srvtest
