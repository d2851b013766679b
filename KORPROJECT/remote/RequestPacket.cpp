/*
 * Converts between packet fields and bytes one byte at a time, so the result depends neither on
 * the machine's byte order nor on alignment. The append functions build on the writers, and the
 * head reader on the readers.
 */
#include "KORPROJECT/remote/RequestPacket.h"

#include "WVS/memory/GlbMem.h"

#include <cstring>
#include <vector>

namespace remote {

uint16_t ReadU16(const unsigned char* at) { return uint16_t(at[0] | at[1] << 8); }

uint32_t ReadU32(const unsigned char* at)
{
    // Widened before shifting, since a top byte of 0x80 or more would not fit a signed int.
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

void WriteU16(unsigned char* at, uint16_t value)
{
    at[0] = uint8_t(value);
    at[1] = uint8_t(value >> 8);
}

void WriteU32(unsigned char* at, uint32_t value)
{
    for (int k = 0; k < 4; ++k)
        at[k] = uint8_t(value >> (8 * k));
}

bool AppendU16(CGlbMem& block, uint16_t value)
{
    unsigned char bytes[2];
    WriteU16(bytes, value);
    return block.AddTail(bytes, sizeof bytes);
}

bool AppendU32(CGlbMem& block, uint32_t value)
{
    unsigned char bytes[4];
    WriteU32(bytes, value);
    return block.AddTail(bytes, sizeof bytes);
}

bool AppendTextField(CGlbMem& block, const char* text, uint32_t width)
{
    std::vector<char> field(width, '\0');
    // Width 0 would wrap width - 1. With width 4, "abcdef" is stored as "abc" and a zero.
    if (width > 0)
        std::memcpy(field.data(), text, strnlen(text, width - 1));
    return block.AddTail(field.data(), width);
}

std::optional<RequestHead> ReadRequestHead(const CGlbMem& request)
{
    if (request.GetSize() < kRequestHeadSize)
        return std::nullopt;
    const unsigned char* p = request.GetPtr();
    return RequestHead{ReadU16(p), ReadU32(p + 4)};
}

}  // namespace remote
