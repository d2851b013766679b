/*
 * Builds request and reply packets as plain byte vectors and runs a request through a dispatcher,
 * so that tests can compare whole packets with ==. Numbers are laid out low byte first, whatever
 * the host's order. A test makes a packet with Request, hands it to Dispatch and gets back the
 * result together with a copy of the reply.
 */
#pragma once

#include "KORPROJECT/remote/RequestDispatcher.h"
#include "WVS/memory/GlbMem.h"

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace remotetest {

using Bytes = std::vector<uint8_t>;

// "78 02 00 00" as bytes.
inline Bytes Hex(const std::string& text)
{
    Bytes out;
    std::istringstream in(text);
    std::string byte;
    while (in >> byte)
        out.push_back(uint8_t(std::stoul(byte, nullptr, 16)));
    return out;
}

inline Bytes Of(const CGlbMem& block) { return Bytes(block.GetPtr(), block.GetPtr() + block.GetSize()); }

inline void Fill(CGlbMem& block, const Bytes& bytes)
{
    // Emptied first, because AddTail appends to what the block already holds.
    block.SetSize(0);
    block.AddTail(bytes.data(), uint32_t(bytes.size()));
}

inline Bytes U16(uint16_t v) { return {uint8_t(v), uint8_t(v >> 8)}; }
inline Bytes U32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }
inline Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}
inline uint32_t U32At(const Bytes& bytes, size_t at)
{
    // Fewer than four bytes from at on give 0, just like a stored zero, so a test that expects 0
    // has to check the size as well.
    return bytes.size() < at + 4 ? 0
                                 : uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
                                       uint32_t(bytes[at + 3]) << 24;
}
// The zero-terminated text of a field.
inline std::string TextAt(const Bytes& bytes, size_t at, size_t width)
{
    // The caller makes sure that at + width stays within bytes; a field without a zero gives its
    // full width.
    std::string text(bytes.begin() + long(at), bytes.begin() + long(at + width));
    return text.substr(0, text.find('\0'));
}

// A request packet {code, 0, length, data}.
inline Bytes Request(uint16_t code, const Bytes& data)
{
    // The length counts the data alone, not the eight bytes of the head: Request(551, {0xAA})
    // gives 27 02 00 00 01 00 00 00 AA.
    const uint32_t n = uint32_t(data.size());
    Bytes out = {uint8_t(code), uint8_t(code >> 8), 0, 0, uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16),
                 uint8_t(n >> 24)};
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// A reply packet {reply code, 0, length, 0, data}.
inline Bytes Reply(uint16_t code, const Bytes& data)
{
    return Join({U16(code), U16(0), U32(uint32_t(data.size())), U32(0), data});
}

// The request code that tests use for their echoing handler.
constexpr uint16_t kEchoCode = 551;

// Answers with the request data.
inline uint32_t Echo(CGlbMem& request, CGlbMem& reply) { return reply.AddTail(&request) ? 0 : 257; }

struct Dispatched {
    uint32_t result;
    Bytes reply;
};

inline Dispatched Dispatch(const remote::RequestDispatcher& dispatcher, const Bytes& packet)
{
    CGlbMem request, reply;
    Fill(request, packet);
    const uint32_t result = dispatcher.DispatchRequest(request, reply);
    return {result, Of(reply)};
}

}  // namespace remotetest
