#pragma once

// A caller of a TCP port on 127.0.0.1 that writes its bytes itself, as a
// hostile peer would: it may reset its connection, stop inside a packet,
// never read, or send bytes that mean nothing.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace sim {

class RawCaller {
public:
    // Connects, waiting up to ms for the connection (0: goes on while it is
    // under way); a receiveBuffer not 0 is the socket's.
    RawCaller(uint16_t port, unsigned ms, int receiveBuffer = 0);
    ~RawCaller();
    RawCaller(RawCaller&& other) noexcept;
    RawCaller& operator=(RawCaller&& other) noexcept;
    RawCaller(const RawCaller&) = delete;
    RawCaller& operator=(const RawCaller&) = delete;

    // Connected, or (without a wait) its connect under way.
    bool Connected() const { return m_fd >= 0; }
    // Writes what the socket takes now; the count written.
    size_t WriteSome(std::string_view bytes);
    // The same with bytes repeated without end, each call going on where the
    // last one stopped, so that packets stay whole.
    size_t WriteRepeated(const std::string& bytes);
    // Writes all the bytes, waiting for room in the line up to ms in all;
    // false when they did not all go.
    bool WriteAll(std::string_view bytes, unsigned ms);
    // Reads until count bytes came or ms passed; the count that came.
    size_t Read(size_t count, unsigned ms);
    // What came, up to max bytes, once a first byte came within ms; empty
    // when none came or the line ended.
    std::string Take(size_t max, unsigned ms);
    // Whether the server closed or reset the call; nothing is read.
    bool ClosedByServer() const;
    // Closes with a reset in place of an orderly close.
    void Reset();

private:
    int m_fd = -1;
    size_t m_repeatAt = 0;
};

}  // namespace sim
