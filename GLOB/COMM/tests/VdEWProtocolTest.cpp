/*
 * Tests the VdEW link protocol in two steps: building and checking telegrams on byte strings
 * alone, then whole jobs over a pseudo terminal against a simulated station. An answer is the
 * single character E5, a fixed frame of five bytes, or a variable frame that starts with 68 L L
 * 68. A 64-bit caller value takes the request's control byte down and brings back what was
 * received, so both steps compare it through Value. CheckBuffer answers with a TgOrder, and the
 * job tests show what such orders lead to: a reply, a repeat after a pause, or an error.
 */
#include "CommTestSupport.h"
#include "ProtocolTables.h"

#include "COMM/core/CommResults.h"
#include "COMM/jobs/CommRes.h"
#include "COMM/ports/SysSerialPort.h"
#include "COMM/protocols/VdEWProtocol.h"
#include "COMM/protocols/VdEWResults.h"
#include "COMM/seams/PortFeatures.h"
#include "PLATFORM/testing/PtyPair.h"
#include "SIM/vdew/VdewPeer.h"

#include "PLATFORM/testing/HexBytes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace comm;
using namespace commtest;
using sim::VdewAnswer;
using sim::VdewPeer;

namespace {

using plat::testing::ByteString;

// The caller value CheckBuffer leaves: request C, answer C, status, answer A.
uint64_t Value(BYTE request, BYTE answer, BYTE status, BYTE address)
{
    // Widened before shifting, because a BYTE becomes a signed int and an address from 0x80 up
    // would run into its sign bit. Value(0x5B, 0x08, 0x82, 7) gives 0x0782085B.
    return uint64_t(request) | uint64_t(answer) << 8 | uint64_t(status) << 16 | uint64_t(address) << 24;
}

}  // namespace

TEST(VdEWProtocol, FramesRequests)
{
    struct Case {
        // An int, because callers may pass more than a byte; only the low byte goes into the
        // frame, so 0x105 is sent as 05.
        int address;
        BYTE control;
        std::string data;
        // Room offered for the frame. The protocol asks for 8 framing bytes plus the data: two
        // data bytes fit in 10 but not in 9, and a fixed frame is refused at 7 although it has
        // only 5 bytes.
        DWORD outSize;
        DWORD code;
        std::string frame;
    };
    // Without data the frame is 10 C A sum 16, with data 68 L L 68 C A data sum 16. L counts C, A
    // and the data, so 254 data bytes would need 256. The sum covers the same bytes modulo 256: C9
    // + FE = 1C7 is sent as C7. Control 44 expects no reply and goes to the broadcast address FF
    // instead of 5.
    const Case cases[] = {
        {5, 0x49, "", 64, kOk, ByteString({0x10, 0x49, 0x05, 0x4E, 0x16})},
        {5, 0x44, ByteString({1, 2}), 64, kOk, ByteString({0x68, 0x04, 0x04, 0x68, 0x44, 0xFF, 0x01, 0x02, 0x46, 0x16})},
        {0x105, 0x53, "A", 64, kOk, ByteString({0x68, 0x03, 0x03, 0x68, 0x53, 0x05, 0x41, 0x99, 0x16})},
        {0xFE, 0xC9, "", 64, kOk, ByteString({0x10, 0xC9, 0xFE, 0xC7, 0x16})},
        {5, 0x53, ByteString({1, 2}), 10, kOk, ByteString({0x68, 0x04, 0x04, 0x68, 0x53, 0x05, 0x01, 0x02, 0x5B, 0x16})},
        {5, 0x53, ByteString({1, 2}), 9, kInvalidArgument, ""},
        {5, 0x49, "", 7, kInvalidArgument, ""},
        {5, 0x53, std::string(254, 'x'), 512, kInvalidArgument, ""},  // L would not fit its byte
    };
    for (const Case& c : cases) {
        auto protocol = MakeProtocol(48);
        DWORD code = 99;
        EXPECT_EQ(CreateTelegram(*protocol, c.address, c.data, c.control, code, c.outSize), c.frame)
            << c.data.size() << " " << c.outSize;
        EXPECT_EQ(code, c.code) << c.data.size() << " " << c.outSize;
    }
    // What a job hands over for an empty request: a fixed frame, not a refusal.
    auto protocol = MakeProtocol(49);
    // Eight bytes is the least room CreateTg accepts, even for the five-byte frame.
    BYTE out[8];
    DWORD n = 0;
    // The low byte of the caller value is the control byte to send; 5B + 01 gives the sum 5C.
    uint64_t value = 0x5B;
    ASSERT_EQ(protocol->CreateTg(1, nullptr, 0, out, sizeof out, n, &value), kOk);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), n), ByteString({0x10, 0x5B, 0x01, 0x5C, 0x16}));
    // A null pointer is accepted only with a length of 0.
    EXPECT_EQ(protocol->CreateTg(1, nullptr, 2, out, sizeof out, n, &value), kInvalidArgument);
}

TEST(VdEWProtocol, ChecksAnswers)
{
    // Ten bytes: L is 4 for C, A and two data bytes, and 08 + 05 + 01 + 02 gives the sum 10.
    const std::string userFrame = ByteString({0x68, 0x04, 0x04, 0x68, 0x08, 0x05, 0x01, 0x02, 0x10, 0x16});
    struct Case {
        const char* name;
        BYTE request;
        std::string bytes;
        // Complete takes the length without sum and end byte, the offset of the frame and the
        // bytes used up: two garbage bytes before the ten of userFrame give 8, 2, 12. Retry and
        // Drop name the error and the bytes to throw away, and the last number of Retry is the
        // pause before the repeat.
        TgOrder order;
        // Status 0x80 means nothing valid was received, 0x81 the single character, 0x82 a frame
        // with a correct sum; only the last brings an answer control byte and address.
        uint64_t value;
    };
    // A wrong sum throws the whole frame away, but a malformed one only up to its start character,
    // so that a real frame behind a false start is still found. An incomplete frame is no error:
    // the garbage before it goes and the rest is awaited. L below 2 leaves no room for C and A and
    // is refused even if sum and end byte fit. Busy is tried again after 50, but with bit 0x10 set
    // in the answer (0x11) it gives up at once. E5 counts only alone and only if the request
    // expects a reply.
    const Case cases[] = {
        {"E5 after send/confirm", 0x53, "\xE5", TgOrder::Complete(1, 0, 1), Value(0x53, 0, 0x81, 0)},
        {"E5 after send/no reply", 0x44, "\xE5", TgOrder::Drop(kVdEWNoStart, 1), Value(0x44, 0, 0x80, 0)},
        {"E5 with more bytes", 0x53, "\xE5\xE5", TgOrder::Drop(kVdEWNoStart, 2), Value(0x53, 0, 0x80, 0)},
        {"status of link", 0x49, ByteString({0x10, 0x0B, 0x05, 0x10, 0x16}), TgOrder::Complete(3, 0, 5),
         Value(0x49, 0x0B, 0x82, 0x05)},
        {"user data after garbage", 0x5B, "\xAA\xBB" + userFrame, TgOrder::Complete(8, 2, 12),
         Value(0x5B, 0x08, 0x82, 0x05)},
        {"primary bit set", 0x49, ByteString({0x10, 0x4B, 0x05, 0x50, 0x16}), TgOrder::Complete(3, 0, 5),
         Value(0x49, 0x4B, 0x82, 0x05)},
        {"fixed, wrong sum", 0x49, "\xAA" + ByteString({0x10, 0x0B, 0x05, 0x11, 0x16}),
         TgOrder::Retry(kVdEWChecksumError, 6, true, 0), Value(0x49, 0, 0x80, 0)},
        {"fixed, no end byte", 0x49, "\xAA" + ByteString({0x10, 0x0B, 0x05, 0x10, 0x17}),
         TgOrder::Retry(kVdEWMalformedFrame, 2, true, 0), Value(0x49, 0, 0x80, 0)},
        {"variable, lengths differ", 0x5B, ByteString({0x68, 0x04, 0x05, 0x68, 0x08, 0x05, 0x01, 0x02, 0x10, 0x16}),
         TgOrder::Retry(kVdEWMalformedFrame, 1, true, 0), Value(0x5B, 0, 0x80, 0)},
        {"variable, second start wrong", 0x5B, ByteString({0x68, 0x04, 0x04, 0x69, 0x08, 0x05, 0x01, 0x02, 0x10, 0x16}),
         TgOrder::Retry(kVdEWMalformedFrame, 1, true, 0), Value(0x5B, 0, 0x80, 0)},
        {"variable, wrong sum", 0x5B, "\xAA" + ByteString({0x68, 0x04, 0x04, 0x68, 0x08, 0x05, 0x01, 0x02, 0x11, 0x16}),
         TgOrder::Retry(kVdEWChecksumError, 11, true, 0), Value(0x5B, 0, 0x80, 0)},
        {"variable, no end byte", 0x5B, ByteString({0x68, 0x04, 0x04, 0x68, 0x08, 0x05, 0x01, 0x02, 0x10, 0x00}),
         TgOrder::Retry(kVdEWMalformedFrame, 1, true, 0), Value(0x5B, 0, 0x80, 0)},
        {"L 0 passes every other check", 0x5B, ByteString({0x68, 0x00, 0x00, 0x68, 0x00, 0x16, 0x00, 0x00}),
         TgOrder::Retry(kVdEWMalformedFrame, 1, true, 0), Value(0x5B, 0, 0x80, 0)},
        {"L 1 passes every other check", 0x5B, ByteString({0x68, 0x01, 0x01, 0x68, 0x07, 0x07, 0x16, 0x00}),
         TgOrder::Retry(kVdEWMalformedFrame, 1, true, 0), Value(0x5B, 0, 0x80, 0)},
        {"fixed not all there", 0x49, "\xAA" + ByteString({0x10, 0x0B, 0x05}), TgOrder::Drop(0, 1),
         Value(0x49, 0, 0x80, 0)},
        {"variable head not all there", 0x5B, "\xAA" + userFrame.substr(0, 7), TgOrder::Drop(0, 1),
         Value(0x5B, 0, 0x80, 0)},
        {"variable not all there", 0x5B, "\xAA" + userFrame.substr(0, 9), TgOrder::Drop(0, 1),
         Value(0x5B, 0, 0x80, 0)},
        {"no start character", 0x49, "\x01\x02", TgOrder::Drop(kVdEWNoStart, 2), Value(0x49, 0, 0x80, 0)},
        {"busy", 0x49, ByteString({0x10, 0x01, 0x05, 0x06, 0x16, 0xE5}), TgOrder::Retry(kVdEWBusy, 5, true, 50),
         Value(0x49, 0x01, 0x82, 0x05)},
        {"link not working", 0x49, ByteString({0x10, 0x0E, 0x05, 0x13, 0x16}), TgOrder::Retry(kVdEWBusy, 5, true, 50),
         Value(0x49, 0x0E, 0x82, 0x05)},
        {"busy with DFC", 0x49, ByteString({0x10, 0x11, 0x05, 0x16, 0x16}), TgOrder::GiveUp(kVdEWBusy, 5),
         Value(0x49, 0x11, 0x82, 0x05)},
        {"not functioning", 0x49, ByteString({0x10, 0x1E, 0x05, 0x23, 0x16}), TgOrder::GiveUp(kVdEWNotFunctioning, 5),
         Value(0x49, 0x1E, 0x82, 0x05)},
        {"not implemented", 0x49, ByteString({0x10, 0x0F, 0x05, 0x14, 0x16}), TgOrder::GiveUp(kVdEWNotImplemented, 5),
         Value(0x49, 0x0F, 0x82, 0x05)},
    };
    for (const Case& c : cases) {
        auto protocol = MakeProtocol(48);
        // The upper half is filled with ones to show that CheckBuffer writes the whole value and
        // takes only the low byte as the request.
        uint64_t value = 0xFFFFFFFF00000000ull | c.request;
        ExpectOrder(CheckTelegram(*protocol, c.bytes, value), c.order, c.name);
        EXPECT_EQ(value, c.value) << c.name;
    }
}

TEST(VdEWProtocol, ShapeAndWakingOnAnyCharacter)
{
    // Records whether the protocol asks the port to wake on any character. The answer E5 has no
    // end byte 0x16, so waiting for that byte alone would miss it.
    struct TriggerPort : CSysSerialPort {
        void TriggerOnAnyChar() override { triggered = true; }
        bool triggered = false;
    } port;
    // Making the protocol on a port is enough to switch the port over; no telegram is needed.
    auto protocol = MakeProtocol(48, &port);
    EXPECT_TRUE(port.triggered);
    EXPECT_EQ(protocol->NrOfFramingBytes(), 8);
    EXPECT_EQ(protocol->MaxNrRetries(), 1);
    EXPECT_EQ(protocol->GetPDUTerminatingChar(), 0x16);
    BYTE bytes[] = {0x10, 0x16, 0xE5};
    // A check is worth making once 0x16 or E5 has come in: the first two bytes and all three
    // qualify, the start byte alone and an empty buffer do not.
    EXPECT_TRUE(protocol->KickCheckBuffer(bytes, 2, 0));
    EXPECT_TRUE(protocol->KickCheckBuffer(bytes, 3, 0));
    EXPECT_FALSE(protocol->KickCheckBuffer(bytes, 1, 0));
    EXPECT_FALSE(protocol->KickCheckBuffer(bytes, 0, 0));
    TgOrder order;
    // Without the caller value CheckBuffer cannot know which request is being answered, so a null
    // pointer is refused.
    EXPECT_EQ(protocol->CheckBuffer(bytes, 3, order, nullptr), kInvalidArgument);
}

namespace {

// Puts a real serial port on the slave end of a pseudo terminal and the simulated station on its
// master end. Both use address 7, as the station's requests show.
class VdEWOnPty : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The station listens before the port opens, so no request can reach an unattended line.
        peer.Start(pty.Master());
        ASSERT_EQ(port.Init(("PortID=" + pty.SlavePath() + ",Baudrate=115200").c_str()), kOk);
        ASSERT_EQ(port.Open(nullptr), kOk);
        conn = TestConnection::Make(&port, 48, 7);
        ASSERT_NE(conn, nullptr);
    }
    void TearDown() override
    {
        // TearDown runs even if an ASSERT in SetUp failed, and conn is still null then. The
        // connection goes before the port it works on.
        if (conn)
            conn->Destroy();
        port.Close();
    }

    // Sends one request as a job and hands back the reply and the caller value, also when the job
    // fails.
    DWORD Exchange(BYTE control, const std::string& data, std::string& reply, uint64_t& value, DWORD timeout = 500)
    {
        CEvent event(false, true);
        // The control byte travels as the caller value of the result object, and the same field
        // later holds what CheckBuffer left.
        CommResTp res(&event, nullptr, control);
        std::string bytes = data;
        // Empty data is passed as a null pointer, which makes the protocol build a fixed frame.
        const DWORD result =
            conn->DoJob(bytes.empty() ? nullptr : bytes.data(), DWORD(bytes.size()), nullptr, res, timeout, nullptr, 7, 0);
        reply.assign(reinterpret_cast<const char*>(res.m_Reply.GetPtr()), res.m_Reply.GetSize());
        value = res.m_Value;
        return result;
    }

    // Declared first and so destroyed last, after the station and the port that use its two ends.
    plat::testing::PtyPair pty;
    VdewPeer peer{7, "CLASS2"};
    CSysSerialPort port;
    TestConnection* conn = nullptr;
};

}  // namespace

TEST_F(VdEWOnPty, RequestsAndAnswers)
{
    struct Case {
        const char* name;
        BYTE control;
        std::string data;
        std::vector<VdewAnswer> script;
        DWORD result;
        std::string reply;
        uint64_t value;
        // How often the request must reach the station. One retry is allowed, so a second bad
        // answer in a row ends the job with that answer's error.
        size_t requests;
        DWORD minMs;
    };
    // An empty script makes the station answer normally. The value belongs to the last answer:
    // busy once ends with 0x08 from the repeat, busy twice keeps 0x01, and after two wrong sums
    // only status 0x80 is left.
    const Case cases[] = {
        {"reset: single character", 0x40, "", {}, kOk, "", Value(0x40, 0, 0x81, 0), 1, 0},
        {"send/confirm: single character", 0x53, "DATA", {}, kOk, "", Value(0x53, 0, 0x81, 0), 1, 0},
        {"status of link", 0x49, "", {}, kOk, "", Value(0x49, 0x0B, 0x82, 7), 1, 0},
        {"class 2 data", 0x5B, "", {}, kOk, "CLASS2", Value(0x5B, 0x08, 0x82, 7), 1, 0},
        {"primary bit set by the secondary", 0x5B, "", {VdewAnswer::Primary}, kOk, "CLASS2",
         Value(0x5B, 0x48, 0x82, 7), 1, 0},
        {"busy once: sent again after 50 ms", 0x5B, "", {VdewAnswer::Busy}, kOk, "CLASS2",
         Value(0x5B, 0x08, 0x82, 7), 2, 50},
        {"busy twice", 0x5B, "", {VdewAnswer::Busy, VdewAnswer::Busy}, kVdEWBusy, "", Value(0x5B, 0x01, 0x82, 7), 2,
         50},
        {"busy with DFC", 0x49, "", {VdewAnswer::BusyDfc}, kVdEWBusy, "", Value(0x49, 0x11, 0x82, 7), 1, 0},
        {"not functioning", 0x49, "", {VdewAnswer::NotFunctioning}, kVdEWNotFunctioning, "",
         Value(0x49, 0x1E, 0x82, 7), 1, 0},
        {"not implemented", 0x49, "", {VdewAnswer::NotImplemented}, kVdEWNotImplemented, "",
         Value(0x49, 0x0F, 0x82, 7), 1, 0},
        {"wrong sum once", 0x5B, "", {VdewAnswer::BadSum}, kOk, "CLASS2", Value(0x5B, 0x08, 0x82, 7), 2, 0},
        {"wrong sum twice", 0x5B, "", {VdewAnswer::BadSum, VdewAnswer::BadSum}, kVdEWChecksumError, "",
         Value(0x5B, 0, 0x80, 0), 2, 0},
    };
    for (const Case& c : cases) {
        peer.Script(c.script);
        // The station keeps its list through all rows, so only the growth belongs to this one.
        const size_t before = peer.Requests().size();
        std::string reply;
        uint64_t value = 0;
        const DWORD start = Millis();
        EXPECT_EQ(Exchange(c.control, c.data, reply, value), c.result) << c.name;
        // Only a lower limit: the pause before a repeat must not be shorter, while a slow machine
        // may take longer.
        EXPECT_GE(Millis() - start, c.minMs) << c.name;
        EXPECT_EQ(reply, c.reply) << c.name;
        EXPECT_EQ(value, c.value) << c.name;
        const std::vector<sim::VdewRequest> requests = peer.Requests();
        // ASSERT, because back() below needs at least one request. After a repeat it is the repeat
        // that gets checked, and it must carry the same control byte, address and data.
        ASSERT_EQ(requests.size() - before, c.requests) << c.name;
        EXPECT_EQ(requests.back().control, c.control) << c.name;
        EXPECT_EQ(requests.back().address, 7) << c.name;
        EXPECT_EQ(requests.back().userData, c.data) << c.name;
    }
}

TEST_F(VdEWOnPty, SingleCharacterAfterSendNoReplyIsNoAnswer)
{
    // One E5 for the first try and one for the repeat. Control 44 expects no reply, so both are
    // thrown away and the job runs into its timeout.
    peer.Script({VdewAnswer::SingleChar, VdewAnswer::SingleChar});
    std::string reply;
    uint64_t value = 0;
    EXPECT_EQ(Exchange(0x44, "X", reply, value, 300), kReplyTimeout);
    const std::vector<sim::VdewRequest> requests = peer.Requests();
    // Stops here on a wrong count, since the next line reads the first element. The job was made
    // for address 7, yet the frame went out to FF.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].address, 0xFF);  // broadcast
}
