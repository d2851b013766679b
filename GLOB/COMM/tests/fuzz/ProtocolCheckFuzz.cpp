// Received bytes as the further telegram protocols check them. The first byte
// chooses the protocol, the second the caller value's bits; the verdict must
// stay within the bytes it was given.

#include "COMM/protocols/DoranProtocol.h"
#include "COMM/protocols/KorvenRProtocol.h"
#include "COMM/protocols/QuendorProtocol.h"
#include "COMM/protocols/VdEWProtocol.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

struct LineDoran : CDoranProtocol {
    explicit LineDoran(bool reliable) : CDoranProtocol(reliable, 1024) {}
};

struct LineKorvenR : CKorvenRProtocol {
    explicit LineKorvenR(bool reliable) : CKorvenRProtocol(reliable, false) {}
};

// KorvenR PDUs are parsed by the job, not by CheckBuffer.
void ParseKorvenR(bool reliable, std::vector<BYTE>& bytes)
{
    LineKorvenR protocol(reliable);
    CKorvenRProtocol::Head head;
    const BYTE* pdu = nullptr;
    DWORD consumed = 0;
    const DWORD length = DWORD(bytes.size());
    BYTE* begin = bytes.empty() ? nullptr : bytes.data();
    if (protocol.ParsePDU(begin, length, head, pdu, consumed) != CKorvenRProtocol::kPdu)
        return;
    const bool inBuffer = pdu >= begin && pdu + head.dataLength <= begin + consumed;
    if (consumed > length || (!inBuffer && std::popcount(unsigned(bytes[1])) < 4))  // plain data lie in the buffer
        __builtin_trap();
    if (head.type == CKorvenRProtocol::kData && head.number == 0) {
        CKorvenRProtocol::FirstSegment parts;
        if (!CKorvenRProtocol::SplitFirstSegment(pdu, head.dataLength, parts) ||
            parts.data + parts.dataLength > pdu + head.dataLength)
            __builtin_trap();
    }
}

std::unique_ptr<CProtocol> Choose(uint8_t choice)
{
    switch (choice & 7) {
    case 0: return std::make_unique<CQuendorProtocol>(nullptr, 16);
    case 1: return std::make_unique<CQuendorProtocol>(nullptr, 17);
    case 2: return std::make_unique<CQuendorProtocol>(nullptr, 18);
    case 3: return std::make_unique<CVdEWProtocol>(nullptr, 48);
    case 4: return std::make_unique<LineDoran>(false);
    default: return std::make_unique<LineDoran>(true);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    if ((data[0] & 7) >= 6) {
        std::vector<BYTE> bytes(data + 1, data + size);
        ParseKorvenR((data[0] & 7) == 7, bytes);
        return 0;
    }
    std::unique_ptr<CProtocol> protocol = Choose(data[0]);
    // Quendor's flags in bits 0-2, VDEW's control field in the whole byte.
    uint64_t value = data[1];
    std::vector<BYTE> bytes(data + 2, data + size);
    TgOrder order;
    if (protocol->CheckBuffer(bytes.empty() ? nullptr : bytes.data(), DWORD(bytes.size()), order, &value) != 0)
        return 0;
    const uint64_t length = bytes.size();
    switch (order.action) {
    case TgOrder::kComplete:
        if (uint64_t(order.LeadingBytes()) + order.PayloadLength() > length || order.ConsumedBytes() > length)
            __builtin_trap();
        break;
    case TgOrder::kDrop:
    case TgOrder::kRetry:
    case TgOrder::kGiveUp:
        if (order.BytesToDrop() > length)
            __builtin_trap();
        break;
    default:
        __builtin_trap();
    }
    return 0;
}
