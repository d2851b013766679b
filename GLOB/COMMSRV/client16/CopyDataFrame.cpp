/*
 * Cuts requests out of a byte stream and builds the responses to them. TakeRequest finds a frame,
 * FieldsPresent checks its data for the type, and ResultWord, EncodeReply and AppendResponse form
 * the answer. The functions keep no state, so the caller holds the unread bytes and drops the used
 * ones.
 */
#include "COMMSRV/client16/CopyDataFrame.h"

#include "COMMSRV/server/LittleEndian.h"

#include <algorithm>

namespace commsrv {

namespace {

constexpr DWORD kAlways = 0x40000000;
constexpr DWORD kFailed = 0x80000000;
constexpr DWORD kReplied = 0x20000000;
constexpr DWORD kValueBits = 0x1FFFFFFF;

void Append32(std::vector<BYTE>& out, DWORD v)
{
    BYTE bytes[4];
    Write32(bytes, v);
    out.insert(out.end(), bytes, bytes + 4);
}

}  // namespace

FrameState TakeRequest(std::span<const BYTE> bytes, CopyDataRequest& request, size_t& used)
{
    used = 0;
    if (bytes.size() < kFrameHead)
        return FrameState::kIncomplete;
    const DWORD length = Read32(bytes.data() + 4);
    // Tested before the wait for more data, so an oversized request is refused as soon as its head
    // has arrived.
    if (length > kMaxCopyData)
        return FrameState::kTooLarge;
    // Subtracting cannot wrap here, because the head is known to be present.
    if (bytes.size() - kFrameHead < length)
        return FrameState::kIncomplete;
    request.dwData = Read32(bytes.data());
    // This is a view, not a copy: it is valid only while the caller's bytes stay in place.
    request.data = bytes.subspan(kFrameHead, length);
    used = kFrameHead + length;
    return FrameState::kComplete;
}

std::string EncodeReply(std::span<const BYTE> reply)
{
    std::string text;
    text.reserve(reply.size() * 2);
    for (BYTE b : reply) {
        // Byte 0x3A becomes 0x4A and 0x43, the characters "JC".
        text.push_back(char((b & 0x0F) | 0x40));
        text.push_back(char((b >> 4) | 0x40));
    }
    return text;
}

DWORD ResultWord(DWORD result, DWORD value, bool replied)
{
    // Result 5 gives 0xC0000005. On success, value 1 with a reply gives 0x60000001. Bits of a code
    // or value above bit 28 are cut off, as they would collide with the flags.
    if (result != 0)
        return kAlways | kFailed | (result & kValueBits);
    return kAlways | (value & kValueBits) | (replied ? kReplied : 0);
}

bool FieldsPresent(BYTE type, std::span<const BYTE> data)
{
    auto hasZero = [&](size_t from) {
        // The size test keeps the start of the search inside the data; hasZero(4) therefore needs
        // at least 5 bytes.
        return data.size() > from && std::find(data.begin() + long(from), data.end(), 0) != data.end();
    };
    switch (type) {
    case 1: return data.size() == 6;
    case 2: return true;
    case 3: return hasZero(0);
    case 5:
    case 7:
    case 10: return data.size() >= 4;
    case 6: return hasZero(4);
    case 8: return data.size() >= 8;
    case 9: return data.size() >= 12;
    case 11: return data.size() >= 10;
    case 12: return data.size() >= 6;
    default: return false;
    }
}

void AppendResponse(std::vector<BYTE>& out, DWORD word, const std::string& encoded)
{
    Append32(out, word);
    Append32(out, DWORD(encoded.size()));
    out.insert(out.end(), encoded.begin(), encoded.end());
}

}  // namespace commsrv
