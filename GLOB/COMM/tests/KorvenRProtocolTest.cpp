/*
 * Tests the KorvenR protocol object alone, with no port or peer. Framed() builds PDUs with
 * CreatePDU(); the first test compares them with fixed bytes and sizes, and the second feeds them,
 * along with damaged and hand-made ones, to ParsePDU(). FirstSegmentData() supplies the contents
 * of a segment 0, whose inner lengths the parser checks as well.
 */
#include "ProtocolTables.h"

#include "COMM/core/CommResults.h"
#include "COMM/protocols/KorvenRProtocol.h"
#include "WVS/memory/GlbMem.h"

#include "PLATFORM/testing/HexBytes.h"

#include <gtest/gtest.h>

#include <string>

using namespace comm;
using commtest::ExpectOrder;

namespace {

using plat::testing::ByteString;

// Adds nothing but a constructor that lets a test choose the two line properties, so the behaviour
// under test is the base class's.
class LineKorvenR : public CKorvenRProtocol {
public:
    LineKorvenR(bool reliable, bool coded) : CKorvenRProtocol(reliable, coded) {}
};

std::string Framed(CKorvenRProtocol& protocol, const CKorvenRProtocol::Head& head, const std::string& data)
{
    // CreatePDU() leaves the block to its caller, so the bytes are copied out before it is
    // deleted, by count because they contain zeros.
    CGlbMem* pdu = nullptr;
    EXPECT_EQ(protocol.CreatePDU(head, reinterpret_cast<const BYTE*>(data.data()), DWORD(data.size()), pdu), kOk);
    const std::string out(reinterpret_cast<const char*>(pdu->GetPtr()), pdu->GetSize());
    delete pdu;
    return out;
}

// Segment 0's data: total size, 0, name length, data length, 24 descriptor bytes, name, data.
std::string FirstSegmentData(unsigned total, unsigned nameLength, unsigned dataLength, size_t actual)
{
    // The fixed part is 12 + 24 = 36 bytes, with numbers low byte first. What follows depends on
    // actual alone, so the stated lengths can be made to disagree with it.
    std::string d = ByteString({int(total & 0xFF), int(total >> 8 & 0xFF), int(total >> 16 & 0xFF), int(total >> 24),
                           0, 0, 0, 0, int(nameLength & 0xFF), int(nameLength >> 8), int(dataLength & 0xFF),
                           int(dataLength >> 8)});
    d += std::string(24, 'D');
    return d + std::string(actual, 'x');
}

}  // namespace

TEST(KorvenRProtocol, FramesAcksAsTheRecorderDoes)
{
    const CKorvenRProtocol::Head ack{CKorvenRProtocol::kAck, 0, 5, 2, 3, 0};
    LineKorvenR plain(false, false), coded(false, true), reliable(true, false);
    EXPECT_EQ(Framed(plain, ack, ""),
              ByteString({0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x05, 0x00, 0x02, 0x00, 0x03, 0x00, 0x00, 0x00, 0xDD, 0x96,
                     0x03}));
    // Coding turns up to three bytes into a lead character and one character for each byte: 02 00
    // 03 becomes 40 42 40 43. The 12-byte head thus takes 16 and the two CRC bytes 3, which with
    // two start bytes and the ETX makes 22.
    EXPECT_EQ(Framed(coded, ack, ""),
              ByteString({0x02, 0x7F, 0x40, 0x40, 0x40, 0x41, 0x40, 0x40, 0x45, 0x40, 0x40, 0x42, 0x40, 0x43, 0x40, 0x40,
                     0x40, 0x40, 0x4C, 0x75, 0x46, 0x03}));
    // ACKs keep CRC and ETX on a reliable line; data PDUs go without.
    EXPECT_EQ(Framed(reliable, ack, "").size(), 17u);
    EXPECT_EQ(Framed(reliable, {CKorvenRProtocol::kData, 1, 5, 1, 0, 0}, "abc").size(), 2u + 12u + 3u);
    EXPECT_EQ(coded.NrOfFramingBytes(), 5);
    EXPECT_EQ(plain.NrOfFramingBytes(), 4);
    EXPECT_EQ(reliable.NrOfFramingBytes(), 2);
    // The head counts too, with 16 characters; four data bytes need two lead characters and so
    // take 6.
    EXPECT_EQ(coded.OutputDataSize(4), 16u + 6u);
    EXPECT_EQ(reliable.MaxNrRetries(), 0);
    EXPECT_EQ(plain.MaxNrRetries(), 2);
    EXPECT_EQ(reliable.SegmentSize(), 2000u);
    EXPECT_EQ(plain.SegmentSize(), 1000u);
    TgOrder order;
    BYTE any[3] = {};
    plain.CheckBuffer(any, 3, order, nullptr);
    ExpectOrder(order, TgOrder::GiveUp(kUnknownProtocol, 3), "illegal call");
    DWORD n = 9;
    plain.CreateTg(0, any, 3, any, 3, n, nullptr);
    EXPECT_EQ(n, 0u);
}

TEST(KorvenRProtocol, ParsesPdus)
{
    using K = CKorvenRProtocol;
    LineKorvenR plainFramer(false, false), codedFramer(false, true);
    const std::string segment0 = FirstSegmentData(40, 5, 3, 8);  // name of 5, 3 data bytes
    const std::string plainData = Framed(plainFramer, {K::kData, 1, 7, 0, 0, 0}, segment0);
    const std::string codedData = Framed(codedFramer, {K::kData, 0, 7, 4, 0, 0}, "\x01\x02\xFF\x80");
    std::string badCrc = plainData;
    // Offset 20 lies past the 14 bytes before the data and outside segment 0's length fields, so
    // the lengths still agree and the CRC has to catch the change.
    badCrc[20] ^= 0x01;
    struct Case {
        const char* name;
        bool reliable;
        std::string bytes;
        K::ParseResult result;
        DWORD consumed;
        std::string data;
    };
    // In the hand-made PDUs the data length is in bytes 12 and 13, low byte first: 36 08 is 2102,
    // over the limit. A segment 0 has 36 bytes before its name, so 35 is refused. In one of 44, a
    // name of 5 and 3 data bytes fill the remaining 8, while 5 and 4 pass the end.
    const Case cases[] = {
        {"plain segment 0", false, plainData, K::kPdu, DWORD(plainData.size()), segment0},
        {"coded data, decoded", false, codedData, K::kPdu, DWORD(codedData.size()), "\x01\x02\xFF\x80"},
        {"without the ETX yet", false, plainData.substr(0, plainData.size() - 1), K::kPdu,
         DWORD(plainData.size() - 1), segment0},
        {"not all there", false, plainData.substr(0, 30), K::kIncomplete, 0, ""},
        {"head not all there", false, plainData.substr(0, 13), K::kIncomplete, 0, ""},
        {"wrong CRC", false, badCrc, K::kInvalid, 0, ""},
        {"no STX first", false, "x" + plainData, K::kNoStx, 0, ""},
        {"type 5", false, ByteString({2, 0, 0, 0, 5, 0, 1, 0, 0, 0, 0, 0, 0, 0}), K::kInvalid, 0, ""},
        {"data longer than a line allows", false, ByteString({2, 0, 0, 0, 2, 0, 1, 0, 1, 0, 0, 0, 0x36, 0x08}),
         K::kInvalid, 0, ""},
        {"reliable: no CRC", true, ByteString({2, 0, 0, 0, 4, 0, 1, 0, 0, 0, 0, 0, 1, 0, 'z'}), K::kPdu, 15, "z"},
        {"segment 0 shorter than its descriptor", true,
         ByteString({2, 0, 0, 0, 2, 0, 1, 0, 0, 0, 0, 0, 35, 0}) + std::string(35, '\0'), K::kInvalid, 0, ""},
        {"segment 0 whose lengths pass its end", true,
         ByteString({2, 0, 0, 0, 2, 0, 1, 0, 0, 0, 0, 0, 44, 0}) + FirstSegmentData(8, 5, 4, 8), K::kInvalid, 0, ""},
        {"segment 0 whose lengths fill it", true,
         ByteString({2, 0, 0, 0, 2, 0, 1, 0, 0, 0, 0, 0, 44, 0}) + FirstSegmentData(8, 5, 3, 8), K::kPdu, 58, ""},
    };
    for (const Case& c : cases) {
        // The parser is not told that a PDU is coded, even for the coded case, so it must
        // recognise that from the bytes.
        LineKorvenR parser(c.reliable, false);
        std::string buf = c.bytes;
        K::Head head;
        const BYTE* data = nullptr;
        // No case expects 99, so a count that ParsePDU() leaves unset fails the check.
        DWORD consumed = 99;
        EXPECT_EQ(parser.ParsePDU(reinterpret_cast<BYTE*>(buf.data()), DWORD(buf.size()), head, data, consumed),
                  c.result)
            << c.name;
        EXPECT_EQ(consumed, c.consumed) << c.name;
        if (c.result == K::kPdu && !c.data.empty()) {
            ASSERT_NE(data, nullptr) << c.name;
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), head.dataLength), c.data) << c.name;
        }
    }
    // A PDU left in the buffer (one that came while sending) parses again alike.
    LineKorvenR again(false, false);
    // The coded PDU is the telling one here: decoding over its own characters would leave the
    // second pass something else to read.
    std::string kept = codedData;
    for (int i = 0; i < 2; ++i) {
        K::Head head;
        const BYTE* data = nullptr;
        DWORD consumed = 0;
        ASSERT_EQ(again.ParsePDU(reinterpret_cast<BYTE*>(kept.data()), DWORD(kept.size()), head, data, consumed), K::kPdu);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), head.dataLength), "\x01\x02\xFF\x80");
    }

    K::FirstSegment parts;
    ASSERT_TRUE(K::SplitFirstSegment(reinterpret_cast<const BYTE*>(segment0.data()), DWORD(segment0.size()), parts));
    EXPECT_EQ(parts.totalSize, 40u);
    EXPECT_EQ(parts.nameLength, 5u);
    EXPECT_EQ(parts.dataLength, 3u);
    EXPECT_EQ(parts.data - parts.descriptor, 41);
}
