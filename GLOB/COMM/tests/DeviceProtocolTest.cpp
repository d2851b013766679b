/*
 * Checks two device protocols at the byte level, with no line behind them: one framed in ASCII,
 * built as id 96 or 97, and one binary with a three-byte head. Both are tested in two directions,
 * CreateTg for what goes out and CheckBuffer for what comes in, where the resulting order says
 * whether to complete, drop or retry. For the binary one a uint64_t value links the two: CreateTg
 * stores the sequence in it and CheckBuffer compares the answer with it.
 */
#include "COMM/core/CommResults.h"
#include "COMM/core/Timing.h"
#include "COMM/ports/Port.h"
#include "COMM/protocols/KorQASCIIProtocol.h"
#include "COMM/protocols/KorQPBProtocol.h"
#include "COMM/seams/PortFeatures.h"

#include "PLATFORM/testing/HexBytes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace comm;

namespace {

using plat::testing::ByteString;

// Builds the protocol by its number and asks it for that number again, so a wrong class shows
// here. The caller owns the result.
std::unique_ptr<CProtocol> Make(int id, CPort* port = nullptr)
{
    CProtocol* p = nullptr;
    EXPECT_EQ(CProtocol::ConstructProtocol(id, port, p), kOk);
    int made = 0;
    p->GetInfo(made);
    EXPECT_EQ(made, id);
    return std::unique_ptr<CProtocol>(p);
}

std::string Create(CProtocol& protocol, int address, std::string payload, DWORD& code, DWORD outSize = 64)
{
    std::vector<BYTE> out(outSize);
    DWORD n = 0;
    uint64_t value = 0;
    code = protocol.CreateTg(address, payload.empty() ? nullptr : payload.data(), DWORD(payload.size()), out.data(),
                             outSize, n, &value);
    return std::string(out.begin(), out.begin() + n);
}

}  // namespace

TEST(AsciiProtocol, CreatesTheTelegrams)
{
    struct Case {
        int id;
        int address;
        std::string payload;
        std::string telegram;
    };
    // A telegram is STX, the low address byte as two hex digits, the payload, a three-digit
    // decimal checksum and ETX. The checksum is the sum of the bytes after STX modulo 256: for
    // address 1 and G00000 it is 48+49+71+5*48 = 408, and 408-256 gives 152. Address 0x1AB is sent
    // as AB.
    const Case cases[] = {
        {97, 1, "G00000", ByteString({0x02, 0x30, 0x31, 0x47, 0x30, 0x30, 0x30, 0x30, 0x30, 0x31, 0x35, 0x32, 0x03})},
        {96, 0x1F, "G0000", ByteString({0x02, 0x31, 0x46, 0x47, 0x30, 0x30, 0x30, 0x30, 0x31, 0x32, 0x36, 0x03})},
        {97, 1, "P00003001",
         ByteString({0x02, 0x30, 0x31, 0x50, 0x30, 0x30, 0x30, 0x30, 0x33, 0x30, 0x30, 0x31, 0x30, 0x35, 0x33, 0x03})},
        {97, 0x1AB, "G00000", std::string("\x02" "ABG00000") + "186\x03"},
    };
    for (const Case& c : cases) {
        auto protocol = Make(c.id);
        DWORD code = 1;
        EXPECT_EQ(Create(*protocol, c.address, c.payload, code), c.telegram) << c.payload;
        EXPECT_EQ(code, kOk);
    }
}

TEST(AsciiProtocol, RefusesWhatItCannotFrame)
{
    auto protocol = Make(97);
    DWORD code = 0;
    Create(*protocol, 1, "", code);
    EXPECT_EQ(code, kBufferTooSmall);
    Create(*protocol, 1, "G00000", code, 12);  // one byte short
    EXPECT_EQ(code, kBufferTooSmall);
    // A payload whose length field is no number makes a telegram our own check
    // rejects: it must not go out.
    EXPECT_EQ(Create(*protocol, 1, "G0xx00", code), "");
    EXPECT_EQ(code, kBufferTooSmall);
    // The length field announces more data than the payload holds.
    Create(*protocol, 1, "G00009", code);
    EXPECT_EQ(code, kBufferTooSmall);
}

TEST(AsciiProtocol, ChecksReceivedBytes)
{
    const std::string g = ByteString({0x02, 0x30, 0x31, 0x47, 0x30, 0x30, 0x30, 0x30, 0x30, 0x31, 0x35, 0x32, 0x03});
    const std::string p = "\x02" "01P00003001";
    const std::string busy = ByteString({0x02, 0x30, 0x31, 0x62, 0x30, 0x30, 0x30, 0x30, 0x30, 0x31, 0x37, 0x39, 0x03});
    struct Case {
        const char* name;
        int id;
        std::string bytes;
        TgOrder expected;
        uint64_t value;
    };
    // Complete gives the bytes before the payload, the payload length and the total to consume:
    // two bytes of garbage turn 3, 6, 13 into 5, 6, 15. Drop(0, 0) means read on. A bad header
    // consumes just up to its STX, so the search can resume behind it. The checksum error with the
    // space at the end takes 15 bytes and leaves ETX.
    const Case cases[] = {
        {"complete", 97, g, TgOrder::Complete(3, 6, 13), 1},
        {"space for a leading zero", 97, p + " 53\x03", TgOrder::Complete(3, 9, 16), 1},
        {"space at the end", 97, p + "53 \x03", TgOrder::Retry(kChecksumError, 15, true, 0), 0},
        {"garbage before STX", 97, "ab" + g, TgOrder::Complete(5, 6, 15), 1},
        {"no ETX: trailer of 3", 97, g.substr(0, 12) + "x", TgOrder::Complete(3, 6, 12), 1},
        {"checksum without the byte after it", 97, g.substr(0, 12), TgOrder::Drop(0, 0), 0},
        {"too short", 97, g.substr(0, 12 - 4), TgOrder::Drop(0, 0), 0},
        {"too short after garbage", 97, "ab" + g.substr(0, 5), TgOrder::Drop(0, 2), 0},
        {"no STX", 97, "abc", TgOrder::Drop(kInvalidTelegram, 3), 0},
        {"address not hex", 97, "x\x02" "GGG00000152\x03", TgOrder::Retry(kInvalidTelegram, 2, true, 0), 0},
        {"length not decimal", 97, "\x02" "01G000x0152\x03", TgOrder::Retry(kInvalidTelegram, 1, true, 0), 0},
        {"lower-case hex address", 97, std::string("\x02" "abG00000") + "250\x03", TgOrder::Complete(3, 6, 13), 0xAB},
        {"busy", 97, busy, TgOrder::Retry(kDeviceBusy, 13, true, 100), 1},
        {"three length digits", 96, ByteString({0x02, 0x31, 0x46, 0x47, 0x30, 0x30, 0x30, 0x30, 0x31, 0x32, 0x36, 0x03}),
         TgOrder::Complete(3, 5, 12), 0x1F},
    };
    for (const Case& c : cases) {
        auto protocol = Make(c.id);
        std::string bytes = c.bytes;
        TgOrder order;
        // Preset to a value no row expects; rows without a readable telegram must bring it to 0.
        uint64_t value = 0xFFFF;
        protocol->CheckBuffer(reinterpret_cast<BYTE*>(bytes.data()), DWORD(bytes.size()), order, &value);
        EXPECT_EQ(order.action, c.expected.action) << c.name;
        EXPECT_EQ(order.value1, c.expected.value1) << c.name;
        EXPECT_EQ(order.value2, c.expected.value2) << c.name;
        EXPECT_EQ(order.value3, c.expected.value3) << c.name;
        EXPECT_EQ(order.value4, c.expected.value4) << c.name;
        EXPECT_EQ(value, c.value) << c.name;
    }
    auto protocol = Make(97);
    std::string end = "x\x03";
    // The check is worth starting when the last byte received is ETX; with length 1 the buffer
    // ends at x.
    EXPECT_TRUE(protocol->KickCheckBuffer(reinterpret_cast<BYTE*>(end.data()), 2, 0));
    EXPECT_FALSE(protocol->KickCheckBuffer(reinterpret_cast<BYTE*>(end.data()), 1, 0));
    EXPECT_EQ(protocol->GetPDUTerminatingChar(), 3);
    // STX, two address digits, three checksum digits and ETX.
    EXPECT_EQ(protocol->NrOfFramingBytes(), 7);
    EXPECT_EQ(protocol->MaxNrRetries(), 2);
}

namespace {

// A port that shows a Profibus slave's current output.
class OutDataPort : public CPort, public COutDataSource {
public:
    DWORD GetOutData(BYTE, void* buf, WORD& len) override
    {
        static_cast<BYTE*>(buf)[0] = first;
        len = 3;
        return kOk;
    }
    DWORD Send(void*, DWORD, DWORD&, COverlapped*, int) override { return kPortNotOpen; }
    DWORD Rcv(void*, DWORD, DWORD&, int) override { return kPortNotOpen; }
    int CancelIO() override { return 0; }
    DWORD Flush(bool, bool, int) override { return kOk; }
    DWORD MaxIdleTime() override { return 100; }

    BYTE first = 0;

protected:
    void Do_Opening() override {}
    void Do_WaitingForCall() override {}
    void Do_Closing() override {}
};

// A global, because the tick source is a plain function and cannot carry a value of its own.
DWORD g_tick = 0;
DWORD FixedTick() { return g_tick; }

struct FixedClock {
    explicit FixedClock(DWORD tick)
    {
        g_tick = tick;
        SetTickSource(FixedTick);
    }
    ~FixedClock() { SetTickSource(nullptr); }
};

}  // namespace

TEST(ProfibusProtocol, SequenceNeverZeroAndNeverTheSlavesCurrent)
{
    struct Case {
        DWORD tick;
        bool outDataPort;
        BYTE slaveFirst;
        BYTE sequence;
    };
    // Without output data the sequence comes from the tick: its two low bytes are XORed and 1 is
    // added, so 0x1234 gives 0x34^0x12 = 0x26 and then 0x27. With it, the slave's first byte plus
    // 1 is used. A result of 0 becomes 1 in both cases.
    const Case cases[] = {
        {0x1234, false, 0, BYTE((0x1234 ^ 0x12) + 1)},
        {0x00FF, false, 0, 1},   // tick seed 0xFF wraps to 0, which is skipped
        {0x1234, true, 0x41, 0x42},
        {0x1234, true, 0xFF, 0x01},
    };
    for (const Case& c : cases) {
        FixedClock clock(c.tick);
        OutDataPort port;
        port.first = c.slaveFirst;
        CKorQPBProtocol protocol(c.outDataPort ? static_cast<CPort*>(&port) : nullptr);
        BYTE out[8] = {};
        DWORD n = 0;
        // Bits 8 to 15 and 16 to 23 go out as telegram bytes 1 and 2; the sequence is written back
        // into the low byte.
        uint64_t value = 0x00BBAA00;
        char payload[] = "xy";
        ASSERT_EQ(protocol.CreateTg(5, payload, 2, out, sizeof out, n, &value), kOk);
        EXPECT_EQ(n, 5u);
        EXPECT_EQ(out[0], c.sequence) << c.tick;
        EXPECT_EQ(out[1], 0xAA);
        EXPECT_EQ(out[2], 0xBB);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out + 3), 2), "xy");
        EXPECT_EQ(value & 0xFF, c.sequence);
    }
    CKorQPBProtocol protocol(nullptr);
    BYTE out[4];
    DWORD n = 9;
    char payload[] = "xy";
    // Here no value is passed and the buffer holds four of the five bytes needed; the call fails
    // and n goes from 9 to 0.
    EXPECT_EQ(protocol.CreateTg(5, payload, 2, out, sizeof out, n, nullptr), 1u);
    EXPECT_EQ(n, 0u);
}

TEST(ProfibusProtocol, TakesOnlyTheAnswerToItsSequence)
{
    struct Case {
        std::string bytes;
        DWORD action;
        DWORD drop;
    };
    // The request value is 0x00BBAA42, so an answer must start with 0x42 and have 0xBB as its
    // third byte. The second byte is a status below 16. Two bytes are too few to judge and nothing
    // is dropped yet.
    const Case cases[] = {
        {ByteString({0x42, 0x05, 0xBB, 'o', 'k'}), TgOrder::kComplete, 0},
        {ByteString({0x41, 0x05, 0xBB, 'o', 'k'}), TgOrder::kDrop, 5},  // another sequence
        {ByteString({0x42, 0x10, 0xBB}), TgOrder::kDrop, 3},            // status not below 16
        {ByteString({0x42, 0x05, 0xBC}), TgOrder::kDrop, 3},
        {ByteString({0x42, 0x05}), TgOrder::kDrop, 0},                  // read on
    };
    for (const Case& c : cases) {
        CKorQPBProtocol protocol(nullptr);
        std::string bytes = c.bytes;
        uint64_t value = 0x00BBAA42;
        TgOrder order;
        protocol.CheckBuffer(reinterpret_cast<BYTE*>(bytes.data()), DWORD(bytes.size()), order, &value);
        EXPECT_EQ(order.action, c.action);
        if (c.action == TgOrder::kComplete) {
            EXPECT_EQ(order.LeadingBytes(), 3u);
            EXPECT_EQ(order.PayloadLength(), 2u);
            // The status 0x05 replaces 0xAA in the value, which hands it to the caller.
            EXPECT_EQ(value, 0x00BB0542u);
        } else {
            EXPECT_EQ(order.BytesToDrop(), c.drop);
        }
    }
}
