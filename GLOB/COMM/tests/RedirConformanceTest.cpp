/*
 * Compares complete output byte for byte with fixed arrays, so that a change of the wire format
 * shows. Frames come from CRedirProtocol::CreateTg, once binary and once packed for an ASCII port;
 * request and reply packets come from CRPCRequest, which hands each out as a single part.
 */
#include "COMM/core/CommResults.h"
#include "COMM/redirector/RPCRequest.h"
#include "COMM/redirector/RedirProtocol.h"
#include "SocketPairPort.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace comm;

namespace {

using Bytes = std::vector<BYTE>;

Bytes AckFrame(CPort* port)
{
    // A null port gives the binary form; a port set up for ASCII conversion gives the packed one.
    CRedirProtocol p(port);
    uint64_t head = uint64_t(0x05) << 40;  // link byte C: acknowledges sequence 2
    // Room for either form (11 and 14 bytes); cutting it to the written size lets the comparison
    // cover the length too.
    Bytes out(64);
    DWORD written = 0;
    EXPECT_EQ(p.CreateTg(0, nullptr, 0, out.data(), DWORD(out.size()), written, &head), kOk);
    out.resize(written);
    return out;
}

Bytes FirstPart(CRPCRequest& r)
{
    r.GetPacket()->SetPacketNumber(1);
    std::unique_ptr<CRPCPacket> part;
    bool last = false;
    EXPECT_EQ(r.GetPart(0, 32762, part, last), kOk);
    EXPECT_TRUE(last);
    // Copied, because the part that owns these bytes is freed on return.
    return Bytes(part->GetPtr(), part->GetPtr() + part->GetSize());
}

Bytes AliveReport()
{
    const BYTE data[] = {0x00, 0x00, 0x05, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00};
    CRPCRequest r;
    EXPECT_EQ(r.CreateRequest(kRPCRequest, data, sizeof data, nullptr, 30000, nullptr, -17, 0, -1), kOk);
    r.GetPacket()->SetRequestID(1);
    return FirstPart(r);
}

Bytes EmptyReply()
{
    CRPCRequest r;
    std::unique_ptr<CGlbMem> none;
    EXPECT_EQ(r.CreateReply(kRPCReply, {0, 1, 0}, none), kOk);
    return FirstPart(r);
}

}  // namespace

TEST(RedirConformanceTest, Bytes)
{
    SocketPairPort asciiPort;
    ASSERT_EQ(asciiPort.Init("ASCIIConversionNeeded=1"), kOk);
    struct Case {
        const char* name;
        // Run only in the loop below, so the ASCII port that one maker captures by reference must
        // live until then.
        std::function<Bytes()> make;
        Bytes expected;
    } cases[] = {
        {"acknowledgement-only frame", [] { return AckFrame(nullptr); },
         {0x02, 0x78, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0xBD, 0x39, 0x03}},
        {"the same frame packed", [&] { return AckFrame(&asciiPort); },
         {0x02, 0x7F, 0x00, 0x40, 0x40, 0x40, 0x45, 0x42, 0x40, 0x40, 0x7D, 0x40, 0x79, 0x03}},
        {"alive report", AliveReport,
         {0x01, 0x81, 0x1B, 0x00, 0x00, 0x00, 0xEF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF,
          0xFF, 0x01, 0x00, 0x09, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00}},
        {"reply without parameters", EmptyReply,
         {0x11, 0x81, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00}},
    };
    for (auto& c : cases)
        EXPECT_EQ(c.make(), c.expected) << c.name;
}
