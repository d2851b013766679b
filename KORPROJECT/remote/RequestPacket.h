#pragma once

#include <cstdint>
#include <optional>

class CGlbMem;

// The heads of request and reply packets (little-endian, packed).
namespace remote {

constexpr uint32_t kRequestHeadSize = 8;  // u16 code, u16 0, u32 data length
constexpr uint32_t kReplyHeadSize = 12;   // u16 reply code, u16 0, u32 data length, u32 result 0

struct RequestHead {
    uint16_t code = 0;
    uint32_t length = 0;
};

// Little-endian fields of a byte block; the caller checks the bounds.
uint16_t ReadU16(const unsigned char* at);
uint32_t ReadU32(const unsigned char* at);
void WriteU16(unsigned char* at, uint16_t value);
void WriteU32(unsigned char* at, uint32_t value);

// Appends little-endian fields; false when the block cannot grow.
bool AppendU16(CGlbMem& block, uint16_t value);
bool AppendU32(CGlbMem& block, uint32_t value);
// A text in a zero-filled field of `width` bytes, cut to width - 1.
bool AppendTextField(CGlbMem& block, const char* text, uint32_t width);

// The head of a request block, when it holds at least the head.
std::optional<RequestHead> ReadRequestHead(const CGlbMem& request);

}  // namespace remote
