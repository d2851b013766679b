/*
 * Checks the framing of Doran PDUs without a line, then runs whole jobs between a connection and a
 * simulated peer. The framing tests build and parse PDUs with and without CRC and ETX, and check
 * which form a port leads to. The link tests put a connection on a port through DoranLink, start a
 * job and wait for its result; the peer's lists of requests, data PDUs, acks and cancels show what
 * crossed the line. The job id is not known beforehand, so these tests read it from the request
 * the peer received and build the expected texts with it.
 */
#include "AsyncJob.h"
#include "CommTestSupport.h"
#include "ProtocolTables.h"

#include "COMM/core/CommResults.h"
#include "COMM/core/Timing.h"
#include "COMM/jobs/CommRes.h"
#include "COMM/ports/SysSerialPort.h"
#include "COMM/ports/TCPPort.h"
#include "COMM/protocols/DoranProtocol.h"
#include "COMM/protocols/ProtocolWaits.h"
#include "COMM/protocols/WindowResults.h"
#include "COMM/window/DoranConnection.h"
#include "COMM/seams/PortFeatures.h"
#include "PLATFORM/testing/LoopbackListener.h"
#include "PLATFORM/testing/PtyPair.h"
#include "SIM/doran/DoranPeer.h"
#include "SocketPairPort.h"
#include "WVS/memory/GlbMem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace comm;
using namespace commtest;
using sim::DoranPeer;

namespace {

// The framing on either kind of line, without a port.
class TestDoranProtocol : public CDoranProtocol {
public:
    // On a reliable line a PDU is STX, header and data alone; otherwise four CRC digits and an ETX
    // follow. The segment size caps the data bytes in one PDU.
    TestDoranProtocol(bool reliable, DWORD segmentSize) : CDoranProtocol(reliable, segmentSize) {}
};

std::string PduText(const CGlbMem* m) { return std::string(reinterpret_cast<const char*>(m->GetPtr()), m->GetSize()); }

// Builds the 30 hex digits of a PDU header: 2 for the type, 4 each for job, ack and PDU number, 8
// each for total size and data length. The buffer's 31st byte is for the terminating null.
std::string Head(int type, int job, int ack, int number, unsigned total, unsigned length)
{
    char h[31];
    std::snprintf(h, sizeof h, "%02X%04X%04X%04X%08X%08X", type, job, ack, number, total, length);
    return h;
}

// Adds the framing of a line with CRC. The CRC is passed in, not computed, so that a test can
// supply a wrong one.
std::string Pdu(const std::string& payload, const std::string& crc)
{
    return "\x02" + payload + crc + "\x03";
}

}  // namespace

TEST(DoranProtocol, BuildsPdus)
{
    TestDoranProtocol crcLine(false, 1024);
    TestDoranProtocol reliable(true, 1024);
    CGlbMem* pdu = nullptr;
    ASSERT_EQ(crcLine.CreateAckPDU(0x1234, 3, 4, pdu), kOk);
    EXPECT_EQ(PduText(pdu), Pdu("011234000300040000000000000000", "FA26"));
    // STX, 30 header digits, 4 CRC digits and ETX make 36.
    EXPECT_EQ(pdu->GetSize(), 36u);
    // The PDU handed out belongs to the caller, who deletes it before the pointer is used again.
    delete pdu;
    ASSERT_EQ(reliable.CreateCancelPDU(0x7FFF, pdu), kOk);
    // The literal is split because a hex escape takes in every hex digit that follows it.
    EXPECT_EQ(PduText(pdu), "\x02" "057FFF000000000000000000000000");
    delete pdu;

    struct Case {
        DWORD size;
        int pdus;
        DWORD lastLength;
    };
    // With segments of 1024 bytes, 2049 bytes become PDUs of 1024, 1024 and 1. An empty request
    // still makes one PDU, with data length 0.
    for (const Case& c : {Case{2048, 2, 1024}, Case{2049, 3, 1}, Case{0, 1, 0}, Case{1, 1, 1}}) {
        CGlbMem request;
        request.SetSize(c.size);
        bool last = false;
        int k = 0;
        while (!last) {
            // PDU numbers start at 1, hence the increment before the call. The call sets last when
            // it has built the final segment.
            ASSERT_EQ(reliable.CreateRequestPDU(2, 7, 0, request, ++k, pdu, last), kOk);
            CDoranProtocol::Header h;
            ASSERT_TRUE(CDoranProtocol::ParseHeader(pdu->GetPtr() + 1, h));
            EXPECT_EQ(h.pduNumber, k);
            EXPECT_EQ(h.totalSize, c.size);
            // STX and header take 31 bytes, and a reliable line adds nothing after the data.
            EXPECT_EQ(pdu->GetSize(), 31 + h.dataLength);
            if (last) {
                EXPECT_EQ(h.dataLength, c.lastLength) << c.size;
            }
            delete pdu;
            // Ends the loop should last not be set in time.
            ASSERT_LE(k, c.pdus) << c.size;
        }
        EXPECT_EQ(k, c.pdus) << c.size;
    }
    BYTE small[10];
    DWORD n = 0;
    char data[] = "x";
    // One data byte and 6 framing bytes need 7, so a buffer of 6 is refused and one of 7 is filled
    // exactly.
    EXPECT_EQ(crcLine.CreateTg(0, data, 1, small, 6, n, nullptr), kInvalidArgument);
    EXPECT_EQ(crcLine.CreateTg(0, data, 1, small, 7, n, nullptr), kOk);
    EXPECT_EQ(n, 7u);
}

TEST(DoranProtocol, ChecksPdus)
{
    const std::string ack = "011234000300040000000000000000";
    // Header and text make 35 characters; the case with missing data cuts them to 33.
    const std::string data = Head(2, 1, 0, 1, 5, 5) + "hello";
    struct Case {
        const char* name;
        bool reliable;
        std::string bytes;
        TgOrder order;
    };
    // Complete holds the payload's offset, its length and the bytes used up: an ack starts at 1
    // behind the STX, has 30 digits and uses 36 bytes, or 31 on a reliable line. Drop holds an
    // error code and the number of bytes to discard; Drop(0, 0) keeps them all and waits for more.
    // A bad PDU loses just its STX, so the search goes on right behind it. A data length of 32000
    // still waits for its data, while 32001 is refused at once.
    const Case cases[] = {
        {"ack", false, Pdu(ack, "FA26"), TgOrder::Complete(1, 30, 36)},
        {"crc read in either case", false, Pdu(ack, "fa26"), TgOrder::Complete(1, 30, 36)},
        {"wrong crc", false, Pdu(ack, "FA27"), TgOrder::Drop(kChecksumError, 1)},
        {"reliable: no crc, no ETX", true, "\x02" + ack + "\x02", TgOrder::Complete(1, 30, 31)},
        {"data on a reliable line", true, "\x02" + data, TgOrder::Complete(1, 35, 36)},
        {"data not all there", true, "\x02" + data.substr(0, 33), TgOrder::Drop(0, 0)},
        {"header not all there", false, "\x02" + ack.substr(0, 29), TgOrder::Drop(0, 0)},
        {"no header byte past the STX", false, "\x02" + ack.substr(0, 28) + "\x03", TgOrder::Drop(0, 0)},
        {"noise before the STX", false, "ab\x02" + ack, TgOrder::Drop(0, 2)},
        {"no STX", false, "abc", TgOrder::Drop(0, 3)},
        {"header not hex", true, "\x02" "0G1234000300040000000000000000", TgOrder::Drop(kChecksumError, 1)},
        {"data length beyond any segment", true, "\x02" + Head(2, 1, 0, 1, 5, 32001),
         TgOrder::Drop(kChecksumError, 1)},
        {"data length that would wrap", false, "\x02" + Head(2, 1, 0, 1, 5, 0xFFFFFFFF) + std::string(8, '0'),
         TgOrder::Drop(kChecksumError, 1)},
        {"largest segment", true, "\x02" + Head(2, 1, 0, 1, 5, 32000), TgOrder::Drop(0, 0)},
    };
    for (const Case& c : cases) {
        TestDoranProtocol protocol(c.reliable, 1024);
        uint64_t value = 0;
        ExpectOrder(CheckTelegram(protocol, c.bytes, value), c.order, c.name);
    }
    TestDoranProtocol protocol(false, 1024);
    std::string kick = std::string(31, '0');
    // 31 bytes, the size of STX and header, are enough to have the buffer checked. 30 are not,
    // unless the last one is an ETX.
    EXPECT_TRUE(protocol.KickCheckBuffer(reinterpret_cast<BYTE*>(kick.data()), 31, 0));
    EXPECT_FALSE(protocol.KickCheckBuffer(reinterpret_cast<BYTE*>(kick.data()), 30, 0));
    kick[29] = 3;
    EXPECT_TRUE(protocol.KickCheckBuffer(reinterpret_cast<BYTE*>(kick.data()), 30, 0));
    EXPECT_EQ(protocol.NrOfFramingBytes(), 6);
    EXPECT_EQ(TestDoranProtocol(true, 1).NrOfFramingBytes(), 1);
    EXPECT_EQ(protocol.MaxNrRetries(), 2);
}

TEST(DoranProtocol, ReliableOnIsdnAndTcpLines)
{
    // Has the ISDN query with either answer, so the analogue case shows that the answer decides
    // and not the mere presence of the interface.
    struct IsdnPort : SocketPairPort, CIsdnLineQuery {
        explicit IsdnPort(bool on) : isdn(on) {}
        bool ConnectedToISDN() override { return isdn; }
        bool isdn;
    };
    struct Case {
        CPort* port;
        bool reliable;
        DWORD segment;
    };
    IsdnPort isdn(true), analogue(false);
    CTCPPort tcp;
    ASSERT_EQ(tcp.Init("Service=2010"), kOk);
    for (const Case& c : {Case{nullptr, false, 1024}, Case{&analogue, false, 1024}, Case{&isdn, true, 2040},
                          Case{&tcp, true, 32000}}) {
        CDoranProtocol protocol(c.port);
        EXPECT_EQ(protocol.Reliable(), c.reliable) << c.segment;
        EXPECT_EQ(protocol.SegmentSize(), c.segment);
    }
}

namespace {

// Changes the shared PDU deadline for one scope. The initializer saves the old value before the
// body overwrites it, and the destructor puts it back even when an ASSERT leaves the test early.
class PduDeadline {
public:
    explicit PduDeadline(DWORD ms) : m_saved(ProtocolWaits().pduDeadlineMs) { ProtocolWaits().pduDeadlineMs = ms; }
    ~PduDeadline() { ProtocolWaits().pduDeadlineMs = m_saved; }

private:
    DWORD m_saved;
};

// An 8-byte head and a body; the job id goes into head bytes 2-3.
std::string DoranRequest(size_t bodySize)
{
    // The length is given because the literal holds null bytes, at which the string would
    // otherwise end.
    std::string r = std::string("\x11\x22\x00\x00\x55\x66\x77\x88", 8);
    // The pattern's period of 23 does not divide 1024, so swapped or repeated segments change the
    // text.
    for (size_t i = 0; i < bodySize; ++i)
        r += char('A' + i % 23);
    return r;
}

std::string HexOf(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    // Unsigned, since a negative char would index before the digits.
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 0xF];
    }
    return out;
}

// The data concentrator's connection on a port, its peer on the other end.
class DoranLink : public ::testing::Test {
protected:
    void Connect(CPort& port)
    {
        conn = new CDoranConnection;
        ASSERT_EQ(conn->Init(&port, DWORD(CDoranProtocol::kId), 1, 0), kOk);
        port.AddConn(conn);
    }
    // Runs before the fixture's members are destroyed, so the connection goes while its port still
    // exists. A test with a port of its own has to destroy the connection itself and set conn to
    // null.
    void TearDown() override
    {
        if (conn)
            conn->Destroy();
    }

    // The config gives whether the line is reliable, the size of the reply body and the segment
    // size, in that order.
    void OnPty(sim::DoranPeerConfig config, sim::DoranPeerFaults faults = {})
    {
        peer = std::make_unique<DoranPeer>(config, faults);
        peer->Start(pty.Master());
        serial = std::make_unique<CSysSerialPort>();
        ASSERT_EQ(serial->Init(("PortID=" + pty.SlavePath() + ",Baudrate=115200").c_str()), kOk);
        ASSERT_EQ(serial->Open(nullptr), kOk);
        Connect(*serial);
    }

    // The reply as the caller gets it: the request's head with the job id, then the body.
    static std::string ExpectedReply(const std::string& request, WORD jobId, size_t bodySize)
    {
        std::string head = request.substr(0, 8);
        // The low byte goes first: job id 0x1234 becomes 34 12.
        head[2] = char(jobId & 0xFF);
        head[3] = char(jobId >> 8);
        return head + DoranPeer::ReplyBody(bodySize);
    }

    // The request as the peer gets it.
    static std::string Sent(const std::string& request, WORD jobId)
    {
        // Only the 8 head bytes travel as hex, so they take 16 characters on the line and the body
        // follows unchanged.
        std::string head = request.substr(0, 8);
        head[2] = char(jobId & 0xFF);
        head[3] = char(jobId >> 8);
        return HexOf(head) + request.substr(8);
    }

    DWORD Run(const std::string& request, AsyncJob& job, DWORD timeout = 2000)
    {
        // A job that did not start has no result to wait for, so the code from Start is returned
        // instead.
        const DWORD started = job.Start(conn, request, timeout);
        return started == kOk ? job.Result() : started;
    }

    // Members are destroyed in reverse order: the port first, then the peer, then the pty that
    // both use.
    plat::testing::PtyPair pty;
    std::unique_ptr<DoranPeer> peer;
    std::unique_ptr<CSysSerialPort> serial;
    CDoranConnection* conn = nullptr;
};

// The job id the peer saw in the reassembled request's head.
WORD JobIdIn(const std::string& sent)
{
    // The id's low byte is in characters 4-5 and its high byte in 6-7, so 3412 there reads as
    // 0x1234.
    return WORD(std::stoul(sent.substr(6, 2) + sent.substr(4, 2), nullptr, 16));
}

}  // namespace

TEST_F(DoranLink, SegmentsGoOutThroughAWindowOfFourAndALostOneIsSentAgain)
{
    // Short, so that the lost PDU is sent again well within the job's 2000 ms.
    PduDeadline deadline(300);
    sim::DoranPeerFaults lose;
    lose.loseDataPdus = 1;
    OnPty({false, 3000, 1024}, lose);
    // The head's 16 hex digits and 5004 body bytes make 5020: four full segments and one of 924.
    const std::string request = DoranRequest(5 * 1024 - 16 - 100);  // 5 segments on the line
    AsyncJob job;
    ASSERT_EQ(Run(request, job), kOk);
    ASSERT_EQ(peer->Requests().size(), 1u);
    const WORD id = JobIdIn(peer->Requests()[0]);
    EXPECT_EQ(peer->Requests()[0], Sent(request, id));
    // PDU 5 waits until PDU 1, the oldest, is acknowledged.
    EXPECT_EQ(peer->DataPdus(), (std::vector<int>{1, 2, 3, 4, 1, 5}));
    EXPECT_EQ(job.Reply(), ExpectedReply(request, id, 3000));
}

TEST_F(DoranLink, RepliesOutOfOrderAndTwiceArriveOnceAndInOrder)
{
    sim::DoranPeerFaults faults;
    faults.reorderReply = true;
    faults.duplicateReply = true;
    faults.alivePdus = 2;
    OnPty({false, 5 * 1024 - 16, 1024}, faults);
    const std::string request = DoranRequest(100);
    AsyncJob job;
    ASSERT_EQ(Run(request, job), kOk);
    const WORD id = JobIdIn(peer->Requests().at(0));
    EXPECT_EQ(job.Reply(), ExpectedReply(request, id, 5 * 1024 - 16));
    // Every reply PDU is acknowledged, the duplicates too; only the copy of
    // the last one may come after the job ended.
    EXPECT_TRUE(Eventually([&] { return peer->Acks().size() >= 9; })) << peer->Acks().size();
    // Four PDUs acknowledged twice and the fifth once give the 9 waited for above.
    const std::vector<int> acks = peer->Acks();
    for (int number = 1; number <= 4; ++number)
        EXPECT_EQ(std::count(acks.begin(), acks.end(), number), 2) << number;
    EXPECT_GE(std::count(acks.begin(), acks.end(), 5), 1);
}

TEST_F(DoranLink, HundredKibibytesEachWayOverALossyReorderingLine)
{
    PduDeadline deadline(300);
    sim::DoranPeerFaults faults;
    faults.loseDataPdus = 1;
    faults.reorderReply = true;
    OnPty({false, 100 * 1024, 1024}, faults);
    // With the head's 16 digits this is 102416 bytes, hence 101 PDUs, the last with 16 bytes.
    const std::string request = DoranRequest(100 * 1024);
    AsyncJob job;
    ASSERT_EQ(Run(request, job, 5000), kOk) << ::testing::PrintToString(peer->DataPdus()) << " acks " << ::testing::PrintToString(peer->Acks()) << " reply " << job.res.m_Reply.GetSize();
    const WORD id = JobIdIn(peer->Requests().at(0));
    EXPECT_EQ(peer->Requests()[0], Sent(request, id));
    EXPECT_EQ(job.Reply(), ExpectedReply(request, id, 100 * 1024));
}

TEST_F(DoranLink, FaultsEndTheJob)
{
    PduDeadline deadline(200);
    OnPty({false, 10, 1024});
    struct Case {
        const char* name;
        sim::DoranPeerFaults faults;
        DWORD result;
        size_t dataPdus;
    };
    sim::DoranPeerFaults allLost, peerCancels;
    // Far more losses than the job has tries: the first send and two retries make the 3 PDUs
    // expected.
    allLost.loseDataPdus = 1000;
    peerCancels.cancelInsteadOfReply = true;
    const Case cases[] = {
        {"a PDU without retries left", allLost, kPduRetriesExhausted, 3},
        {"the peer cancels", peerCancels, kJobCancelled, 1},
    };
    for (const Case& c : cases) {
        peer->SetFaults(c.faults);
        // The peer's list grows over the cases, so each one counts from here.
        const size_t before = peer->DataPdus().size();
        AsyncJob job;
        EXPECT_EQ(Run(DoranRequest(100), job), c.result) << c.name;
        EXPECT_EQ(peer->DataPdus().size() - before, c.dataPdus) << c.name;
    }
    AsyncJob job;
    EXPECT_EQ(job.Start(conn, "short", 1000), kInvalidArgument);  // no 8-byte head
    std::string request = DoranRequest(0);
    // The 8-byte head is complete here; it is the file name that is refused.
    EXPECT_EQ(conn->StartJob(request.data(), 8, "file", job.res, 1000, nullptr, -1, -1), kInvalidArgument);
}

TEST_F(DoranLink, ACancelOfOursIsSentToThePeer)
{
    // Long enough that the PDU's retries do not run out before the cancel.
    PduDeadline deadline(5000);
    sim::DoranPeerFaults allLost;
    allLost.loseDataPdus = 1000;
    OnPty({false, 10, 1024}, allLost);
    AsyncJob job;
    ASSERT_EQ(job.Start(conn, DoranRequest(100), 20000), kOk);
    // The peer lists lost PDUs too, so an entry shows that the job is on the line, waiting for an
    // ack.
    ASSERT_TRUE(Eventually([&] { return !peer->DataPdus().empty(); }));
    EXPECT_EQ(job.res.CancelJob(), kOk);
    EXPECT_EQ(job.Result(), kJobCancelled);
    EXPECT_TRUE(Eventually([&] { return peer->Cancels() == 1; }));
}

TEST_F(DoranLink, OverTcpNeitherAcksNorCrc)
{
    plat::testing::LoopbackListener listener;
    CTCPPort port;
    ASSERT_EQ(port.Init(("Service=" + std::to_string(listener.Port())).c_str()), kOk);
    ASSERT_EQ(port.Open("127.0.0.1"), kOk);
    plat::testing::UniqueFd line = listener.Accept(5000);
    ASSERT_TRUE(line.IsOpen());
    DoranPeer tcpPeer({true, 70000, 32000});
    tcpPeer.Start(line.Get());
    Connect(port);
    // 40000 bytes and the 16 digits of the head need two segments, of 32000 and 8016.
    const std::string request = DoranRequest(40000);
    AsyncJob job;
    ASSERT_EQ(Run(request, job), kOk);
    const WORD id = JobIdIn(tcpPeer.Requests().at(0));
    EXPECT_EQ(tcpPeer.Requests()[0], Sent(request, id));
    EXPECT_EQ(job.Reply(), ExpectedReply(request, id, 70000));
    EXPECT_EQ(tcpPeer.DataPdus(), (std::vector<int>{1, 2}));
    EXPECT_TRUE(tcpPeer.Acks().empty());
    // The port is a local and is gone before TearDown runs, so the connection is destroyed here
    // and conn cleared to keep TearDown from doing it again.
    conn->Destroy();
    conn = nullptr;
    tcpPeer.Stop();
    port.Close();
}
