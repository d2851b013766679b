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
    block.SetSize(0);
    block.AddTail(bytes.data(), uint32_t(bytes.size()));
}

// A request packet {code, 0, length, data}.
inline Bytes Request(uint16_t code, const Bytes& data)
{
    const uint32_t n = uint32_t(data.size());
    Bytes out = {uint8_t(code), uint8_t(code >> 8), 0, 0, uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16),
                 uint8_t(n >> 24)};
    out.insert(out.end(), data.begin(), data.end());
    return out;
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
