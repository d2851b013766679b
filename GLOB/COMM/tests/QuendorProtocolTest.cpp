/*
 * Tests how requests are framed, how replies are judged, and how whole exchanges run over a
 * pseudo-terminal. The table tests call CreateTg and CheckBuffer directly; the fixture then puts
 * the same protocol on a serial port against a scripted peer that records the requests it gets.
 * The 64-bit caller value links both directions: its flags choose the check, ETX inside the data
 * and the length field, and CheckBuffer writes the kind of answer into four of its bits.
 */
#include "CommTestSupport.h"
#include "ProtocolTables.h"

#include "COMM/core/CommResults.h"
#include "COMM/jobs/CommRes.h"
#include "COMM/ports/SysSerialPort.h"
#include "COMM/protocols/ProtocolWaits.h"
#include "COMM/protocols/QuendorProtocol.h"
#include "COMM/protocols/QuendorResults.h"
#include "PLATFORM/testing/PtyPair.h"
#include "SIM/quendor/QuendorPeer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace comm;
using namespace commtest;
using sim::QuendorPeer;

namespace {

constexpr uint64_t kCheck = CQuendorProtocol::kWithCheck;
constexpr uint64_t kEtxIn = CQuendorProtocol::kEtxInData;
// Both flags together: data counted by a length field may itself hold a 0x03.
constexpr uint64_t kLength = CQuendorProtocol::kEtxInData | CQuendorProtocol::kLengthField;

DWORD KindOf(uint64_t value) { return DWORD(value >> CQuendorProtocol::kKindShift) & 0xF; }

}  // namespace

// The one-character check of 17 and 18 fits a sum of the payload kept to seven bits, with 32 added
// when the result is below 32. For "ABC" it is 0x41 + 0x42 + 0x43 = 0xC6, kept to 0x46, which is
// F.
TEST(QuendorProtocol, FramesRequests)
{
    struct Case {
        int id;
        std::string payload;
        uint64_t value;
        DWORD outSize;
        DWORD code;
        std::string telegram;
    };
    // The literals are split after \x02 because a hex escape would otherwise swallow A, B and C as
    // further digits. On sizes: id 16 needs 3 + 6 = 9 bytes for "ABC", so 8 is refused, and id 17
    // needs 3 + 3 = 6, so 5 is refused.
    const Case cases[] = {
        {16, "ABC", kCheck, 64, kOk, "\x02" "ABC3E95\x03"},
        {17, "ABC", kCheck, 64, kOk, "\x02" "ABCF\x03"},
        {18, "ABC", kCheck, 64, kOk, "\x02" "ABCF\x03"},
        {16, "ABC", 0, 64, kOk, "\x02" "ABC\x03"},
        {17, "ABC", 0, 64, kOk, "\x02" "ABC\x03"},
        {17, "\x80", kCheck, 64, kOk, "\x02\x80 \x03"},  // a sum of 0 is written as 32
        {16, "ABC", 0, 9, kOk, "\x02" "ABC\x03"},
        {16, "ABC", 0, 8, kInvalidArgument, ""},      // room for the check is asked even without one
        {17, "ABC", kCheck, 5, kInvalidArgument, ""},
        {17, "", kCheck, 64, kInvalidArgument, ""},
    };
    for (const Case& c : cases) {
        auto protocol = MakeProtocol(c.id);
        DWORD code = 99;
        EXPECT_EQ(CreateTelegram(*protocol, 0, c.payload, c.value, code, c.outSize), c.telegram) << c.payload;
        EXPECT_EQ(code, c.code) << c.id << " " << c.payload << " " << c.outSize;
    }
    // The factory refuses id 19, so the object is constructed directly. Its CreateTg answers
    // kWrongState.
    CQuendorProtocol other(nullptr, 19);
    DWORD code = 0;
    CreateTelegram(other, 0, "ABC", kCheck, code);
    EXPECT_EQ(code, kWrongState);
    // Starts at 5 to show that a refused call sets the length to 0. The null payload gives
    // kInvalidArgument although the id is wrong too, so the arguments are judged first.
    DWORD n = 5;
    BYTE out[16];
    EXPECT_EQ(other.CreateTg(0, nullptr, 3, out, sizeof out, n, nullptr), kInvalidArgument);
    EXPECT_EQ(n, 0u);
}

TEST(QuendorProtocol, ChecksReplies)
{
    const std::string x = "x\x03y";
    const std::string lengthTg = QuendorPeer::LengthTelegram(17, x);  // 7 head + 2 length + data
    std::string lengthBad = lengthTg;
    // The last byte is the ETX and the one before it the check character, so this flip spoils the
    // check and leaves the length and the data intact.
    lengthBad[lengthBad.size() - 2] ^= 0x01;
    struct Case {
        const char* name;
        int id;
        uint64_t flags;
        std::string bytes;
        TgOrder order;
        DWORD kind;
    };
    // Complete takes leading, payload and consumed bytes: two bytes of noise before an ack give 3,
    // 1 and 5. With ETX allowed in the data, a wrong check is no error yet, since that ETX may be
    // data and the real end still to come; the order is then Drop(0, 0) and nothing is consumed.
    // With a length field the end is known, so a wrong check asks for a retry at once. Noise
    // before an STX is dropped even while the telegram is incomplete.
    const Case cases[] = {
        {"crc telegram", 16, 0, "\x02" "ABC3E95\x03", TgOrder::Complete(1, 3, 9), 7},
        {"crc read in either case", 16, 0, "\x02" "ABC3e95\x03", TgOrder::Complete(1, 3, 9), 7},
        {"wrong crc", 16, 0, "\x02" "ABC3E96\x03", TgOrder::Retry(kChecksumError, 9, true, 0), 8},
        {"sum telegram", 17, 0, "\x02" "ABCF\x03", TgOrder::Complete(1, 3, 6), 7},
        {"ack", 16, 0, "\x02\x06\x03", TgOrder::Complete(1, 1, 3), 2},
        {"garbage before the ack", 16, 0, "ab\x02\x06\x03", TgOrder::Complete(3, 1, 5), 2},
        {"nak", 17, 0, "\x02\x15\x03", TgOrder::Retry(kQuendorNak, 3, true, 0), 1},
        {"busy", 16, 0, "\x02\x6C\x03", TgOrder::Retry(kQuendorBusy, 3, true, 15000), 3},
        {"F for 17", 17, 0, "\x02" "F\x03", TgOrder::Retry(kQuendorBadAnswer, 3, true, 0), 8},
        {"F for 18", 18, 0, "\x02" "F\x03", TgOrder::Complete(1, 1, 3), 4},
        {"N for 18", 18, 0, "\x02" "N\x03", TgOrder::Complete(1, 1, 3), 5},
        {"X for 18", 18, 0, "\x02" "X\x03", TgOrder::Retry(kQuendorAnswerX, 3, true, 0), 6},
        {"X for 17", 17, 0, "\x02" "X\x03", TgOrder::Retry(kQuendorBadAnswer, 3, true, 0), 8},
        {"no STX", 16, 0, "abc", TgOrder::Drop(kQuendorBadAnswer, 3), 9},
        {"no ETX yet", 16, 0, "ab\x02" "AB", TgOrder::Drop(0, 2), 10},
        {"STX last", 17, 0, "ab\x02", TgOrder::Drop(0, 2), 10},
        {"too short a telegram", 16, 0, "\x02" "AB\x03", TgOrder::Drop(0, 0), 10},
        {"ETX inside the data", 17, kEtxIn, "\x02" "A\x03" "B&\x03", TgOrder::Complete(1, 3, 6), 7},
        {"ETX inside, no good check", 17, kEtxIn, "\x02" "A\x03" "B!\x03", TgOrder::Drop(0, 0), 10},
        {"unknown short answer with ETX inside", 17, kEtxIn, "\x02" "A\x03", TgOrder::Drop(0, 0), 10},
        {"length field", 17, kLength, lengthTg, TgOrder::Complete(1, 12, 15), 7},
        {"length field after noise", 17, kLength, "\x02zz" + lengthTg, TgOrder::Complete(4, 12, 18), 7},
        {"length field, wrong check", 17, kLength, lengthBad, TgOrder::Retry(kQuendorBadAnswer, 15, true, 0), 8},
        {"length field, not all there", 17, kLength, lengthTg.substr(0, 12), TgOrder::Drop(0, 0), 10},
    };
    for (const Case& c : cases) {
        auto protocol = MakeProtocol(c.id);
        // The kind bits start as 0xF, which no row expects, so CheckBuffer must replace them and
        // not merely set bits in them. The pattern in the top 16 bits shows that the rest of the
        // value comes back untouched.
        const uint64_t high = 0xABCD000000000000ull;
        uint64_t value = high | c.flags | (uint64_t(0xF) << CQuendorProtocol::kKindShift);
        ExpectOrder(CheckTelegram(*protocol, c.bytes, value), c.order, c.name);
        EXPECT_EQ(KindOf(value), c.kind) << c.name;
        EXPECT_EQ(value & ~(uint64_t(0xF) << CQuendorProtocol::kKindShift), high | c.flags) << c.name;
    }
}

TEST(QuendorProtocol, ShapeAndArguments)
{
    auto crc = MakeProtocol(16);
    auto sum = MakeProtocol(18);
    // STX, four hex digits and ETX make 6; STX, one sum character and ETX make 3.
    EXPECT_EQ(crc->NrOfFramingBytes(), 6);
    EXPECT_EQ(sum->NrOfFramingBytes(), 3);
    EXPECT_EQ(crc->MaxNrRetries(), 4);
    EXPECT_EQ(crc->GetPDUTerminatingChar(), 3);
    BYTE bytes[] = {0x02, 0x41, 0x03};
    // The answer is yes when the last byte received is ETX: of these bytes the third is, the
    // second is not, and an empty buffer has none.
    EXPECT_TRUE(crc->KickCheckBuffer(bytes, 3, 0));
    EXPECT_FALSE(crc->KickCheckBuffer(bytes, 2, 0));
    EXPECT_FALSE(crc->KickCheckBuffer(bytes, 0, 0));
    TgOrder order;
    uint64_t value = 0;
    EXPECT_EQ(crc->CheckBuffer(nullptr, 3, order, &value), kInvalidArgument);
    EXPECT_EQ(crc->CheckBuffer(bytes, 0, order, &value), kInvalidArgument);
    EXPECT_EQ(crc->CheckBuffer(bytes, 3, order, nullptr), kInvalidArgument);
}

namespace {

// The protocol on a serial port over a pseudo-terminal, the recorder on its master.
class QuendorOnPty : public ::testing::Test {
protected:
    void StartPeer(sim::QuendorPeerConfig config)
    {
        peer = std::make_unique<QuendorPeer>(config);
        peer->Start(pty.Master());
        port = std::make_unique<CSysSerialPort>();
        ASSERT_EQ(port->Init(("PortID=" + pty.SlavePath() + ",Baudrate=115200").c_str()), kOk);
        ASSERT_EQ(port->Open(nullptr), kOk);
        conn = TestConnection::Make(port.get(), DWORD(config.variant), 3);
        ASSERT_NE(conn, nullptr);
    }
    // The connection was made on the raw port pointer, so it goes before the port is closed. Both
    // checks are needed because StartPeer may have stopped halfway.
    void TearDown() override
    {
        if (conn)
            conn->Destroy();
        if (port)
            port->Close();
    }

    // Runs one job with the flags as the caller value in res. That value comes back with the kind
    // of answer in it, and the reply is copied out because res ends with this function.
    DWORD Exchange(const std::string& request, uint64_t flags, std::string& reply, uint64_t* valueOut = nullptr,
                   DWORD timeout = 2000)
    {
        CEvent event(false, true);
        CommResTp res(&event, nullptr, flags);
        std::string bytes = request;
        const DWORD result = conn->DoJob(bytes.data(), DWORD(bytes.size()), nullptr, res, timeout, nullptr, 3, 0);
        reply.assign(reinterpret_cast<const char*>(res.m_Reply.GetPtr()), res.m_Reply.GetSize());
        if (valueOut)
            *valueOut = res.m_Value;
        return result;
    }

    // Members are destroyed in reverse order, so the port and the peer end while the
    // pseudo-terminal they work on still exists.
    plat::testing::PtyPair pty;
    std::unique_ptr<QuendorPeer> peer;
    std::unique_ptr<CSysSerialPort> port;
    TestConnection* conn = nullptr;
};

// ProtocolWaits() is shared by all tests of the process. The destructor puts the old wait back
// even when an assertion leaves the test early; the 15000 in the busy row of ChecksReplies relies
// on that.
class QuendorBusyWait {
public:
    explicit QuendorBusyWait(DWORD ms) : m_saved(ProtocolWaits().quendorBusyMs) { ProtocolWaits().quendorBusyMs = ms; }
    ~QuendorBusyWait() { ProtocolWaits().quendorBusyMs = m_saved; }

private:
    DWORD m_saved;
};

}  // namespace

TEST_F(QuendorOnPty, AnswersAndFaults)
{
    // Short enough for a quick test, long enough for the busy row to measure.
    QuendorBusyWait wait(200);
    StartPeer({16, "QUENDOR OK", false});
    struct Case {
        const char* name;
        std::vector<std::string> script;
        DWORD result;
        size_t requests;
        DWORD minMs;
    };
    const std::string nak = QuendorPeer::ShortAnswer(0x15);
    const std::string bad = QuendorPeer::Telegram(16, "QUENDOR OK", false);
    const std::string good = QuendorPeer::Telegram(16, "QUENDOR OK");
    // The peer plays the script first and then gives its configured good answer. With 4 retries a
    // job sends at most 5 requests: five naks end in kQuendorNak, while four leave the fifth
    // request to succeed. The cut answer has no ETX, so it is never complete and the request is
    // sent again.
    const Case cases[] = {
        {"good", {}, kOk, 1, 0},
        {"busy, then good after the busy wait", {QuendorPeer::ShortAnswer(0x6C)}, kOk, 2, 200},
        {"nak until the retries run out", {nak, nak, nak, nak, nak}, kQuendorNak, 5, 0},
        {"nak four times, then good", {nak, nak, nak, nak}, kOk, 5, 0},
        {"wrong check", {bad, bad, bad, bad, bad}, kChecksumError, 5, 0},
        {"noise before the answer", {"\x55\xAA" + good}, kOk, 1, 0},
        {"an answer cut short, then good", {good.substr(0, 6)}, kOk, 2, 0},
    };
    for (const Case& c : cases) {
        peer->Script(c.script);
        // The peer's record grows over all rows, so a row counts only what it added.
        const size_t before = peer->Requests().size();
        std::string reply;
        uint64_t value = 0;
        const DWORD start = Millis();
        EXPECT_EQ(Exchange("ABC", kCheck, reply, &value, 500), c.result) << c.name;
        // Only a lower bound is checked, so a slow machine does not fail the row.
        EXPECT_GE(Millis() - start, c.minMs) << c.name;
        EXPECT_EQ(peer->Requests().size() - before, c.requests) << c.name;
        if (c.result == kOk) {
            EXPECT_EQ(reply, "QUENDOR OK") << c.name;
            EXPECT_EQ(KindOf(value), 7u) << c.name;
        }
    }
    EXPECT_EQ(peer->Requests().front(), "ABC3E95");
}

TEST_F(QuendorOnPty, LengthFieldRepliesHoldEtx)
{
    const std::string data = "a\x03" "b\x03\x03" "c";
    StartPeer({17, data, true});
    std::string reply;
    ASSERT_EQ(Exchange("READ", kCheck | kLength, reply), kOk);
    // The reply keeps the 7 head and 2 length bytes but loses STX, check and ETX: for these 6
    // bytes of data it is 15 long, starting at index 1.
    EXPECT_EQ(reply, QuendorPeer::LengthTelegram(17, data).substr(1, 9 + data.size()));
    // The sum of "READ" is 0x11C, kept to seven bits 0x1C = 28; being below 32 it becomes 60,
    // which is <.
    EXPECT_EQ(peer->Requests().front(), "READ<");
}
