#pragma once

#include "COMM/core/CommTypes.h"

#include <cstddef>
#include <span>
#include <string>
#include <vector>

// The frames of the 16-bit client socket, little-endian:
//   request  {u32 dwData, u32 cbData} + cbData bytes;
//   response {u32 result word, u32 m} + m characters of the encoded reply.
namespace commsrv {

constexpr size_t kFrameHead = 8;
constexpr DWORD kMaxCopyData = 65536;

struct CopyDataRequest {
    DWORD dwData = 0;
    std::span<const BYTE> data;

    BYTE Type() const { return BYTE(dwData >> 24); }
    DWORD Value() const { return dwData & 0xFFFFFF; }
};

enum class FrameState { kIncomplete, kComplete, kTooLarge };

// The first request in the bytes; used tells how many bytes it took.
FrameState TakeRequest(std::span<const BYTE> bytes, CopyDataRequest& request, size_t& used);

// Whether the data holds the fixed fields and the zero-terminated texts of
// a request type; false for a type that does not exist.
bool FieldsPresent(BYTE type, std::span<const BYTE> data);

// Each reply byte as two characters 0x40-0x4F, its low half first.
std::string EncodeReply(std::span<const BYTE> reply);

// The result word of a request: bit 30 always; on success the value and
// bit 29 when reply characters follow; on failure bit 31 and the code.
DWORD ResultWord(DWORD result, DWORD value, bool replied);

void AppendResponse(std::vector<BYTE>& out, DWORD word, const std::string& encoded);

}  // namespace commsrv
