#pragma once

#include "COMM/core/CommTypes.h"
#include "COMM/redirector/PeerShare.h"
#include "PLATFORM/Export.h"
#include "WVS/memory/GlbMem.h"

#include <cstdint>
#include <memory>

// Packet types.
enum RPCPacketType : BYTE {
    kRPCRequest = 1,
    kRPCShare = 2,
    kRPCRevokeShare = 3,
    kRPCCancelRequest = 4,
    kRPCAbortReply = 5,
    kRPCReply = 17,
    kRPCReplyAborted = 18,
    kRPCNotification = 33,
};

// The 6-byte head of every packet and part: {type, first-part flag and packet
// number, u32 length of what follows}, little-endian.
struct RPCPacketTp {
    static constexpr DWORD kSize = 6;
    static constexpr BYTE kFirstPart = 0x80;

    BYTE type = 0;
    bool firstPart = false;
    BYTE number = 0;
    DWORD length = 0;
};

// One packet, or one part of one, starting with its head. Types 1 and 17
// carry an extension (request: target, key, job parameter, id, data length;
// reply: result, id, data length) in front of their data.
class ZEB_EXPORT CRPCPacket : public CGlbMem {
public:
    static constexpr DWORD kRequestHeadSize = 24;
    static constexpr DWORD kReplyHeadSize = 16;
    // Parts never carry more after their head, and a packet is never larger:
    // sizes from a peer are checked against these before anything grows.
    static constexpr DWORD kMaxPartSlice = 32762;
    static constexpr uint64_t kMaxPacketSize = 256u << 20;

    // The head, when the buffer holds it and everything it announces.
    bool GetHeader(RPCPacketTp& head) const;
    BYTE GetType() const;
    uint64_t GetPacketSize() const;
    // The whole size the extension announces; 0 when the packet is too short
    // for its extension.
    uint64_t GetExpectedSize() const;
    DWORD GetDataSize() const;
    WORD GetRequestID() const;
    void SetRequestID(WORD id);
    int GetTargetID() const;
    DWORD GetTargetKey() const;
    int GetJobParameter() const;
    void SetPacketNumber(BYTE number);

    // Part index of size s; 0, 3 without a whole packet, 2 past the end, 257.
    DWORD GetPart(DWORD index, DWORD size, std::unique_ptr<CRPCPacket>& part, bool& last) const;
    // Appends a received part to this packet under assembly. A part of a
    // foreign packet restarts the assembly. 0, 257, or 0x10012 for a part
    // that cannot belong to any packet (the assembly is then empty).
    // started: the part began a packet, on an empty assembly or over an
    // unfinished one.
    DWORD AddPacket(const CRPCPacket& part, bool& complete, bool& started);
    DWORD AddPacket(const CRPCPacket& part, bool& complete);

    // Little-endian fields at an offset; the caller checked the size.
    DWORD Read32(DWORD offset) const;
    WORD Read16(DWORD offset) const;
    void Write32(DWORD offset, DWORD value);
    void Write16(DWORD offset, WORD value);
    // Writes the head over the first 6 bytes.
    void WriteHeader(const RPCPacketTp& head);

    // The share of a peer that the packet holds until it goes (redir::PeerShare).
    void SetCharge(std::unique_ptr<redir::ShareCharge> charge) { m_pCharge = std::move(charge); }
    bool Charged() const { return m_pCharge != nullptr; }
    redir::ShareCharge* Charge() const { return m_pCharge.get(); }
    // The bytes its block takes, which may be more than it holds yet.
    uint64_t BlockBytes() const { return GetMaxSize(); }

private:
    static uint64_t ExpectedSizeOf(const RPCPacketTp& head, const CRPCPacket& packet);
    // A part without the first-part flag starts one only as a whole packet
    // (peers that leave the flag clear in unsplit packets), and only when
    // unsplitAllowed: no assembly of its packet number was under way.
    DWORD StartAssembly(const CRPCPacket& part, bool& complete, bool& started, bool unsplitAllowed);
    DWORD Malformed();
    // Room in the block for needed bytes of a packet of expected bytes.
    bool MakeRoom(uint64_t needed, uint64_t expected);

    std::unique_ptr<redir::ShareCharge> m_pCharge;
};
