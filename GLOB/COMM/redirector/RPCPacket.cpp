/*
 * Reads and writes packets in place in their memory block, cuts a whole packet into parts and
 * joins received parts again. The getters go through GetHeader and fall back to 0 or -1 when the
 * buffer is too short, while the raw Read and Write helpers check nothing. AddPacket checks a
 * part, then either begins an assembly through StartAssembly or appends what follows the part's
 * head. The length in the assembly's head grows with each part, while the data length in the
 * extension tells when the packet is whole.
 */
#include "COMM/redirector/RPCPacket.h"

#include "COMM/core/CommResults.h"
#include "WVS/log/Log.h"

#include <algorithm>
#include <new>

using namespace comm;

namespace {

// Offsets of the extension fields.
constexpr DWORD kReqTarget = 6;
// Offsets count from the start of the packet, its 6-byte head included. The request's last field,
// at 20, ends at 24, which is kRequestHeadSize; the reply's, at 12, ends at kReplyHeadSize.
constexpr DWORD kReqKey = 10;
constexpr DWORD kReqJobParameter = 14;
constexpr DWORD kReqId = 18;
constexpr DWORD kReqDataLength = 20;
constexpr DWORD kReplyId = 10;
constexpr DWORD kReplyDataLength = 12;

}  // namespace

DWORD CRPCPacket::Read32(DWORD offset) const
{
    const BYTE* p = GetPtr() + offset;
    return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24;
}

WORD CRPCPacket::Read16(DWORD offset) const
{
    const BYTE* p = GetPtr() + offset;
    return WORD(p[0] | p[1] << 8);
}

void CRPCPacket::Write32(DWORD offset, DWORD value)
{
    BYTE* p = GetPtr() + offset;
    for (int k = 0; k < 4; ++k)
        p[k] = BYTE(value >> (8 * k));
}

void CRPCPacket::Write16(DWORD offset, WORD value)
{
    BYTE* p = GetPtr() + offset;
    p[0] = BYTE(value);
    p[1] = BYTE(value >> 8);
}

// The type keeps 6 bits and the number 7, with the first-part flag in the top bit: number 5 in a
// first part is written as 0x85.
void CRPCPacket::WriteHeader(const RPCPacketTp& head)
{
    BYTE* p = GetPtr();
    p[0] = BYTE(head.type & 0x3F);
    p[1] = BYTE((head.firstPart ? RPCPacketTp::kFirstPart : 0) | (head.number & 0x7F));
    Write32(2, head.length);
}

// A length of 100 needs at least 106 bytes in the buffer; more is accepted. When only the body is
// short, head has already been filled although the result is false.
bool CRPCPacket::GetHeader(RPCPacketTp& head) const
{
    if (GetSize() < RPCPacketTp::kSize)
        return false;
    const BYTE* p = GetPtr();
    head.type = BYTE(p[0] & 0x3F);
    head.firstPart = (p[1] & RPCPacketTp::kFirstPart) != 0;
    head.number = BYTE(p[1] & 0x7F);
    head.length = Read32(2);
    return uint64_t(GetSize()) >= uint64_t(head.length) + RPCPacketTp::kSize;
}

BYTE CRPCPacket::GetType() const
{
    RPCPacketTp head;
    return GetHeader(head) ? head.type : 0;
}

uint64_t CRPCPacket::GetPacketSize() const
{
    RPCPacketTp head;
    return GetHeader(head) ? uint64_t(head.length) + RPCPacketTp::kSize : 0;
}

// The caller must have passed GetHeader, since the extension is read without a look at the
// buffer's size. A request announcing 100000 data bytes gives 100024, even if this part holds
// fewer. Types without an extension announce nothing beyond their own length, so one part is the
// whole packet.
uint64_t CRPCPacket::ExpectedSizeOf(const RPCPacketTp& head, const CRPCPacket& packet)
{
    switch (head.type) {
    case kRPCRequest:
        if (head.length < kRequestHeadSize - RPCPacketTp::kSize)
            return 0;
        return uint64_t(packet.Read32(kReqDataLength)) + kRequestHeadSize;
    case kRPCReply:
        if (head.length < kReplyHeadSize - RPCPacketTp::kSize)
            return 0;
        return uint64_t(packet.Read32(kReplyDataLength)) + kReplyHeadSize;
    default:
        return uint64_t(head.length) + RPCPacketTp::kSize;
    }
}

uint64_t CRPCPacket::GetExpectedSize() const
{
    RPCPacketTp head;
    return GetHeader(head) ? ExpectedSizeOf(head, *this) : 0;
}

// Counts the data that the head's length covers, not what the extension announces. A request with
// length 118 has 100 bytes of data, as 18 belong to the extension.
DWORD CRPCPacket::GetDataSize() const
{
    RPCPacketTp head;
    if (!GetHeader(head))
        return 0;
    DWORD extension = head.type == kRPCRequest ? kRequestHeadSize - RPCPacketTp::kSize
                      : head.type == kRPCReply ? kReplyHeadSize - RPCPacketTp::kSize
                                               : 0;
    return head.length >= extension ? head.length - extension : 0;
}

WORD CRPCPacket::GetRequestID() const
{
    RPCPacketTp head;
    if (!GetHeader(head))
        return 0;
    if (head.type == kRPCRequest && GetSize() >= kRequestHeadSize)
        return Read16(kReqId);
    if (head.type == kRPCReply && GetSize() >= kReplyHeadSize)
        return Read16(kReplyId);
    return 0;
}

void CRPCPacket::SetRequestID(WORD id)
{
    RPCPacketTp head;
    if (!GetHeader(head))
        return;
    if (head.type == kRPCRequest && GetSize() >= kRequestHeadSize)
        Write16(kReqId, id);
    else if (head.type == kRPCReply && GetSize() >= kReplyHeadSize)
        Write16(kReplyId, id);
}

// A field of 0xFFFFFFFF also reads as -1, so the caller cannot tell it from a packet that has no
// target.
int CRPCPacket::GetTargetID() const
{
    return GetType() == kRPCRequest && GetSize() >= kRequestHeadSize ? int(Read32(kReqTarget)) : -1;
}

DWORD CRPCPacket::GetTargetKey() const
{
    return GetType() == kRPCRequest && GetSize() >= kRequestHeadSize ? Read32(kReqKey) : 0;
}

int CRPCPacket::GetJobParameter() const
{
    return GetType() == kRPCRequest && GetSize() >= kRequestHeadSize ? int(Read32(kReqJobParameter)) : -1;
}

void CRPCPacket::SetPacketNumber(BYTE number)
{
    if (GetSize() >= RPCPacketTp::kSize)
        GetPtr()[1] = BYTE((GetPtr()[1] & RPCPacketTp::kFirstPart) | (number & 0x7F));
}

// Parts inherit type and number, and only part 0 gets the first-part flag. A length of 70000 cut
// by 32762 gives two full parts and a last one of 4476 bytes. size must not be 0, or a packet with
// content would yield only empty parts and no last one.
DWORD CRPCPacket::GetPart(DWORD index, DWORD size, std::unique_ptr<CRPCPacket>& part, bool& last) const
{
    part.reset();
    last = false;
    RPCPacketTp head;
    if (!GetHeader(head))
        return kWrongState;
    const uint64_t length = head.length;
    const uint64_t offset = uint64_t(index) * size;
    // No empty trailing part: a packet that fills its parts exactly ends
    // with its last full part.
    if (length < offset || (index > 0 && offset >= length))
        return kInvalidArgument;
    uint64_t slice = size;
    // Equality counts as last, in step with the check above. A packet of length 0 gives a single
    // part that is just a head.
    if (offset + size >= length) {
        last = true;
        slice = length - offset;
    }
    std::unique_ptr<CRPCPacket> p(new (std::nothrow) CRPCPacket);
    if (!p || !p->AddTail(DWORD(slice) + RPCPacketTp::kSize, nullptr))
        return kOutOfMemory;
    head.firstPart = index == 0;
    head.length = DWORD(slice);
    p->WriteHeader(head);
    std::copy_n(GetPtr() + RPCPacketTp::kSize + offset, slice, p->GetPtr() + RPCPacketTp::kSize);
    part = std::move(p);
    return kOk;
}

DWORD CRPCPacket::Malformed()
{
    zebutil::LogMsgLn(1, "CRPCPacket::AddPacket - Invalid Packet to Add!");
    SetSize(0);
    return kInvalidTelegram;
}

DWORD CRPCPacket::AddPacket(const CRPCPacket& part, bool& complete)
{
    bool started = false;
    return AddPacket(part, complete, started);
}

DWORD CRPCPacket::AddPacket(const CRPCPacket& part, bool& complete, bool& started)
{
    complete = false;
    started = false;
    RPCPacketTp partHead;
    // A bad part also discards the assembly under way, so the next packet begins on an empty
    // buffer.
    if (!part.GetHeader(partHead) || partHead.length > kMaxPartSlice)
        return Malformed();
    if (GetSize() == 0)
        return StartAssembly(part, complete, started, true);

    RPCPacketTp head;
    GetHeader(head);
    const uint64_t expected = ExpectedSizeOf(head, *this);
    // A continuation must carry the same number, have no first-part flag and fit into what is
    // still due. With 32768 of 40024 bytes present, it may bring at most 7256.
    if (partHead.number != head.number || partHead.firstPart ||
        uint64_t(GetSize()) + partHead.length > expected) {
        zebutil::LogMsgLn(1, "CRPCPacket::AddPacket - Invalid Packet to Add!");
        SetSize(0);
        // The part may itself begin a new packet. With the same number and no first-part flag it
        // is a stray continuation, and StartAssembly refuses it.
        return StartAssembly(part, complete, started, partHead.number != head.number);
    }
    if (!MakeRoom(uint64_t(GetSize()) + partHead.length, expected) ||
        !AddTail(part.GetPtr() + RPCPacketTp::kSize, partHead.length)) {
        zebutil::LogMsgLn(1, "CRPCPacket::AddPacket - MemAlloc failed");
        SetSize(0);
        return kOutOfMemory;
    }
    // Keeps the head in step with the bytes present; otherwise the finished packet would announce
    // only its first part.
    head.length += partHead.length;
    Write32(2, head.length);
    complete = expected == GetSize();
    return kOk;
}

bool CRPCPacket::MakeRoom(uint64_t needed, uint64_t expected)
{
    // Grown by each part's 32 KiB, the block would be copied once a part:
    // the copies of a large packet add up to the square of its size (seconds
    // for 8 MB where every reallocation copies). It grows by half at least,
    // but never beyond what the packet announced: a peer that announces much
    // and sends little costs at most half again what it sent.
    const uint64_t room = GetMaxSize();
    if (needed <= room)
        return true;
    // With room for 100000 bytes and 132762 needed, the block grows to 150000, or to 140000 if
    // that is all the packet announced. The minimum never falls below needed, because AddPacket
    // has checked needed against expected. StartAssembly capped expected at kMaxPacketSize, so the
    // cast loses nothing.
    return SetMaxSize(DWORD(std::min(expected, std::max(needed, room + room / 2))));
}

// Expects an empty buffer and a part that has passed GetHeader.
DWORD CRPCPacket::StartAssembly(const CRPCPacket& part, bool& complete, bool& started, bool unsplitAllowed)
{
    RPCPacketTp head;
    part.GetHeader(head);
    const uint64_t expected = ExpectedSizeOf(head, part);
    const uint64_t partSize = uint64_t(head.length) + RPCPacketTp::kSize;
    // Only a first part carries the extension that announces the whole.
    const bool unsplit = unsplitAllowed && partSize == expected;
    if ((!head.firstPart && !unsplit) || expected == 0 || expected > kMaxPacketSize || partSize > expected)
        return Malformed();
    // Copies only what the head announces. Surplus bytes in the part's buffer would upset the size
    // comparison that decides on complete.
    if (!AddTail(part.GetPtr(), DWORD(partSize))) {
        zebutil::LogMsgLn(1, "CRPCPacket::AddPacket - MemAlloc failed");
        SetSize(0);
        return kOutOfMemory;
    }
    started = true;
    complete = expected == GetSize();
    return kOk;
}
