/*
 * Exercises the redirector's frame layer in memory, without a line. Frames are built by CreateTg,
 * put into a receive buffer whole, damaged, cut short or joined, and taken out again by
 * ExtractPacket, which removes what it has dealt with and leaves the rest for the next call. The
 * checks therefore look at the bytes left in the buffer as well as at the result, the completeness
 * flag, the head and the payload.
 */
#include "COMM/core/CommResults.h"
#include "COMM/protocols/Crc16.h"
#include "COMM/redirector/RedirProtocol.h"
#include "SocketPairPort.h"
#include "WVS/memory/GlbMem.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace comm;

namespace {

using Bytes = std::vector<BYTE>;

// Link bytes 3-5 of a frame head.
uint64_t LinkHead(BYTE a, BYTE b, BYTE c)
{
    // Each byte lands at its own place in the head, byte 0 being the lowest: LinkHead(0x40, 0x03,
    // 0x05) gives 0x050340000000.
    return uint64_t(a) << 24 | uint64_t(b) << 32 | uint64_t(c) << 40;
}

Bytes Frame(CRedirProtocol& p, const Bytes& payload, uint64_t head = 0)
{
    Bytes out(p.OutputDataSize(DWORD(payload.size())));
    DWORD written = 0;
    EXPECT_EQ(p.CreateTg(0, const_cast<BYTE*>(payload.data()), DWORD(payload.size()), out.data(),
                         DWORD(out.size()), written, &head),
              kOk);
    out.resize(written);
    return out;
}

// A payload that is a packet part: 6-byte part head whose length field
// matches (the long frame form checks it), then filler.
Bytes PartPayload(DWORD n)
{
    Bytes b(n, 0x5A);
    // The length leaves out the head itself and is stored low byte first: n = 256 gives 250, so
    // b[2] is 0xFA and b[3] to b[5] are 0. n must be at least 6, as the head is written without a
    // check.
    DWORD len = n - 6;
    b[0] = 17;
    b[1] = 0x81;
    for (int k = 0; k < 4; ++k)
        b[2 + k] = BYTE(len >> (8 * k));
    return b;
}

struct AsciiPort {
    AsciiPort()
    {
        // The port is set up before a protocol gets it, so that the protocol finds ASCII mode on.
        // The port must outlive that protocol.
        EXPECT_EQ(port.Init("ASCIIConversionNeeded=1"), kOk);
    }
    SocketPairPort port;
};

struct Extracted {
    DWORD result;
    bool complete;
    uint64_t head;
    Bytes payload;
};

Extracted Extract(CRedirProtocol& p, CGlbMem& buf)
{
    Extracted e{};
    std::unique_ptr<CGlbMem> packet;
    e.result = p.ExtractPacket(buf, e.complete, e.head, packet);
    // Without a packet the payload stays empty, just as for an empty frame; result and complete
    // tell the cases apart.
    if (packet)
        e.payload.assign(packet->GetPtr(), packet->GetPtr() + packet->GetSize());
    return e;
}

void Fill(CGlbMem& m, const Bytes& b)
{
    m.AddTail(b.data(), DWORD(b.size()));
}

}  // namespace

TEST(Crc16KermitTest, CheckValue)
{
    const char* check = "123456789";
    // 0x2189 is the published check value of this CRC for the digits 1 to 9. The second sum covers
    // the five bytes between the third byte and the CRC of an acknowledgement frame, where it
    // appears low byte first as BD 39.
    EXPECT_EQ(Crc16Kermit(reinterpret_cast<const BYTE*>(check), 9), 0x2189);
    const BYTE ackHead[] = {0, 0, 5, 0, 0};
    EXPECT_EQ(Crc16Kermit(ackHead, 5), 0x39BD);
}

// Whichever mode sent a frame, either side reads it.
TEST(RedirFrameTest, BinaryAndPackedReadEachOther)
{
    CRedirProtocol binary(nullptr);
    AsciiPort ascii;
    CRedirProtocol packed(&ascii.port);
    ASSERT_TRUE(packed.AsciiMode());
    EXPECT_EQ(binary.NrOfFramingBytes(), 11);
    EXPECT_EQ(packed.NrOfFramingBytes(), 14);
    for (CRedirProtocol* writer : {&binary, &packed}) {
        // Payload bytes with the top bit set and a zero byte do not fit into plain ASCII, so they
        // show whether packing keeps all eight bits.
        const Bytes frame = Frame(*writer, {0xFF, 0x00, 0x80}, LinkHead(0x40, 0x03, 0x05));
        for (CRedirProtocol* reader : {&binary, &packed}) {
            CGlbMem buf;
            Fill(buf, frame);
            Extracted e = Extract(*reader, buf);
            EXPECT_EQ(e.result, kOk);
            EXPECT_TRUE(e.complete);
            EXPECT_EQ(e.payload, (Bytes{0xFF, 0x00, 0x80}));
            EXPECT_EQ((e.head >> 24) & 0xFFFFFF, 0x050340u);
            EXPECT_EQ(buf.GetSize(), 0u);
        }
    }
}

TEST(RedirFrameTest, ShortAndLongFormRoundTrip)
{
    CRedirProtocol binary(nullptr);
    AsciiPort ascii;
    CRedirProtocol packed(&ascii.port);
    struct Case {
        CRedirProtocol* protocol;
        DWORD n;
        // The short form ends at a payload of 255 bytes and the long one starts at 256: 0x78
        // becomes 0x40. Packed frames have the three low bits set as well, giving 0x7F and 0x47.
        BYTE flags;
    } cases[] = {
        {&binary, 255, 0x78}, {&binary, 256, 0x40}, {&packed, 255, 0x7F}, {&packed, 256, 0x47},
        {&binary, 1024 + 6, 0x40}, {&packed, 600, 0x47},
    };
    for (auto& c : cases) {
        Bytes payload = PartPayload(c.n);
        Bytes frame = Frame(*c.protocol, payload, LinkHead(0x40, 0x03, 0x00));
        EXPECT_EQ(frame[1], c.flags) << c.n;
        EXPECT_EQ(frame.size(), c.protocol->OutputDataSize(c.n)) << c.n;
        CGlbMem buf;
        Fill(buf, frame);
        Extracted e = Extract(*c.protocol, buf);
        EXPECT_EQ(e.result, kOk) << c.n;
        EXPECT_TRUE(e.complete) << c.n;
        EXPECT_EQ(e.payload, payload) << c.n;
        EXPECT_EQ(e.head & 0xFF, 0x02u);
        EXPECT_EQ((e.head >> 24) & 0xFF, 0x40u);
        EXPECT_EQ(buf.GetSize(), 0u);
    }
}

TEST(RedirFrameTest, CreateTgRefusesBadArguments)
{
    CRedirProtocol p(nullptr);
    Bytes out(70000);
    Bytes payload(65000);
    DWORD written = 7;
    // The output buffer would be large enough, so it is the payload size that is refused. A
    // refusal also sets written to 0, which is why it starts at 7.
    EXPECT_EQ(p.CreateTg(0, payload.data(), 65000, out.data(), DWORD(out.size()), written, nullptr), kInvalidArgument);
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(p.CreateTg(1, payload.data(), 10, out.data(), DWORD(out.size()), written, nullptr), kInvalidArgument);
    EXPECT_EQ(p.CreateTg(0, payload.data(), 10, out.data(), 20, written, nullptr), kInvalidArgument);
    // 10 payload bytes and 11 framing bytes need exactly 21, so 20 is one too few.
    EXPECT_EQ(p.CreateTg(0, payload.data(), 10, out.data(), 21, written, nullptr), kOk);
}

// One received buffer each; what ExtractPacket gives and what stays.
TEST(RedirFrameTest, ReceivedBytes)
{
    CRedirProtocol p(nullptr);
    const Bytes ack = Frame(p, {}, LinkHead(0, 0, 0x05));
    const Bytes data = Frame(p, {1, 2, 3}, LinkHead(0x40, 0x01, 0));
    auto withFlags = [&](BYTE flags) {
        Bytes f = ack;
        // The CRC is left as it was, and these frames are still accepted: it does not cover the
        // flags byte. One flipped bit is tolerated, such as bit 3 in 0x70 against 0x78.
        f[1] = flags;
        return f;
    };
    auto cat = [](Bytes a, const Bytes& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    Bytes badLength = data;
    badLength[7] ^= 1;
    Bytes badCrc = data;
    // The frame changes after its CRC was computed, so the two no longer agree.
    badCrc[9] ^= 0x10;
    Bytes noEnd(data.begin(), data.end() - 1);

    struct Case {
        const char* name;
        Bytes in;
        DWORD result;
        bool complete;
        Bytes payload;
        // A checksum error takes away just the bytes through the start byte, so the search resumes
        // right behind it. An incomplete frame stays whole and is no error, while input without a
        // start byte is dropped entirely. A wrong end byte does not spoil the frame but is left in
        // the buffer, hence 1.
        DWORD left;
    } cases[] = {
        {"one bit off in the short group", withFlags(0x70), kOk, true, {}, 0},
        {"one bit off, other bit", withFlags(0x58), kOk, true, {}, 0},
        {"one ASCII bit set", withFlags(0x79), kOk, true, {}, 0},
        {"packed, one ASCII bit off",
         {0x02, 0x7B, 0x00, 0x40, 0x40, 0x40, 0x45, 0x42, 0x40, 0x40, 0x7D, 0x40, 0x79, 0x03}, kOk, true, {}, 0},
        {"garbage before the frame", cat({9, 9, 9}, data), kOk, true, {1, 2, 3}, 0},
        {"no start byte", {9, 8, 7, 6}, kInvalidTelegram, false, {}, 0},
        {"7 bytes wait", Bytes(ack.begin(), ack.begin() + 7), kOk, false, {}, 7},
        {"bad length pair", badLength, kChecksumError, false, {}, DWORD(badLength.size() - 1)},
        {"bad CRC", badCrc, kChecksumError, false, {}, DWORD(badCrc.size() - 1)},
        {"missing end byte", cat(noEnd, {0x55}), kOk, true, {1, 2, 3}, 1},
        {"two frames", cat(data, ack), kOk, true, {1, 2, 3}, DWORD(ack.size())},
    };
    for (auto& c : cases) {
        CGlbMem buf;
        Fill(buf, c.in);
        Extracted e = Extract(p, buf);
        EXPECT_EQ(e.result, c.result) << c.name;
        EXPECT_EQ(e.complete, c.complete) << c.name;
        EXPECT_EQ(e.payload, c.payload) << c.name;
        EXPECT_EQ(buf.GetSize(), c.left) << c.name;
    }
}

TEST(RedirFrameTest, SecondFrameOfABufferComesNext)
{
    CRedirProtocol p(nullptr);
    Bytes both = Frame(p, {7}, LinkHead(0x40, 0x01, 0));
    Bytes ack = Frame(p, {}, LinkHead(0, 0, 0x03));
    both.insert(both.end(), ack.begin(), ack.end());
    CGlbMem buf;
        Fill(buf, both);
    // The first call must stop at the end of its own frame, or the acknowledgement behind it would
    // be lost.
    EXPECT_EQ(Extract(p, buf).payload, Bytes{7});
    Extracted second = Extract(p, buf);
    EXPECT_TRUE(second.complete);
    EXPECT_EQ((second.head >> 40) & 0xFF, 0x03u);
    EXPECT_EQ(buf.GetSize(), 0u);
}

// A packed frame that the work buffer cannot hold is skipped through its
// start byte, so that the receiver moves on.
TEST(RedirFrameTest, OverlongPackedFrameIsSkipped)
{
    AsciiPort ascii;
    CRedirProtocol packed(&ascii.port);
    Bytes frame = Frame(packed, PartPayload(2000));
    ASSERT_GT(frame.size(), CRedirProtocol::kWorkSize);
    CGlbMem buf;
        // 40 bytes are enough: the size announced in the head already exceeds the work buffer, so
        // the error comes without waiting for the rest. Dropping the start byte leaves 39.
        Fill(buf, Bytes(frame.begin(), frame.begin() + 40));
    Extracted e = Extract(packed, buf);
    EXPECT_EQ(e.result, kInternalError);
    EXPECT_FALSE(e.complete);
    EXPECT_EQ(buf.GetSize(), 39u);
}

TEST(RedirFrameTest, KickCheckBuffer)
{
    CRedirProtocol p(nullptr);
    BYTE bytes[8] = {2, 0, 0, 0, 0, 0, 0, 3};
    EXPECT_FALSE(p.KickCheckBuffer(nullptr, 4, 0));
    EXPECT_FALSE(p.KickCheckBuffer(bytes, 0, 0));
    EXPECT_FALSE(p.KickCheckBuffer(bytes, 7, 0));
    // What counts is that the last byte given is the end byte 3; this piece has no start byte and
    // still passes, while the first 7 bytes end in 0 and fail. Null or empty input gives false.
    EXPECT_TRUE(p.KickCheckBuffer(bytes + 4, 4, 0));
    EXPECT_TRUE(p.KickCheckBuffer(bytes, 8, 0));
}
