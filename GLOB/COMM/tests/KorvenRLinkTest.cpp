/*
 * Runs whole KorvenR jobs through a real port object against a simulated peer, over a
 * pseudo-terminal or a loopback TCP socket, and compares what each end received. The fixture joins
 * peer, port and connection; Run() then starts a job on that connection and waits for its code.
 * The PDU deadline is process-wide state, lowered for a test and put back after it. A connection
 * is destroyed before the port it was added to is closed or goes away.
 */
#include "AsyncJob.h"
#include "CommTestSupport.h"

#include "COMM/core/CommResults.h"
#include "COMM/jobs/CommRes.h"
#include "COMM/ports/SysSerialPort.h"
#include "COMM/ports/TCPPort.h"
#include "COMM/protocols/KorvenRProtocol.h"
#include "COMM/protocols/ProtocolWaits.h"
#include "COMM/protocols/KorvenRResults.h"
#include "COMM/protocols/WindowResults.h"
#include "COMM/window/KorvenRConnection.h"
#include "PLATFORM/testing/LoopbackListener.h"
#include "PLATFORM/testing/PtyPair.h"
#include "PLATFORM/testing/ScopedEnv.h"
#include "PLATFORM/testing/TempDir.h"
#include "SIM/korvenr/KorvenRPeer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace comm;
using namespace commtest;
using sim::KorvenRPeer;

namespace {

// Holds the process-wide PDU deadline at a test's value. Restoring it in the destructor also
// covers an ASSERT that leaves the test early, so the next test does not inherit the short one.
class KorvenRDeadline {
public:
    explicit KorvenRDeadline(DWORD ms) : m_saved(ProtocolWaits().korvenRPduDeadlineMs)
    {
        ProtocolWaits().korvenRPduDeadlineMs = ms;
    }
    ~KorvenRDeadline() { ProtocolWaits().korvenRPduDeadlineMs = m_saved; }

private:
    DWORD m_saved;
};

// A 24-byte descriptor (size at 4-7, name at 8-19), then the data.
std::string KorvenRRequest(const std::string& data, const std::string& name = "", size_t announced = std::string::npos)
{
    std::string d(24, '\0');
    d[0] = 'R';
    // The default npos stands for the true size, so a caller passes a number only to announce a
    // wrong one. The size is stored low byte first: 1500 is 0x5DC and becomes DC 05 00 00.
    const size_t size = announced == std::string::npos ? data.size() : announced;
    for (int i = 0; i < 4; ++i)
        d[4 + i] = char(size >> (8 * i) & 0xFF);
    // As many bytes are replaced as are inserted, at most 12, so the descriptor stays at 24 bytes
    // and a short name keeps its zero padding.
    d.replace(8, std::min<size_t>(name.size(), 12), name.substr(0, 12));
    d[23] = 'Z';
    return d + data;
}

std::string Body(size_t n)
{
    // The pattern repeats every 26 bytes, which divides neither 1000 nor 2000, so a lost, doubled
    // or swapped segment of that size shifts the letters and fails the comparison.
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s += char('a' + i % 26);
    return s;
}

size_t TempFiles(const std::string& folder)
{
    size_t n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        n += entry.path().filename().string().rfind("P6_", 0) == 0;
    return n;
}

// The reply's descriptor as the caller gets it: the request's, bit 0 of byte 2 set, size at 4-7.
std::string ReplyDescriptor(const std::string& request, size_t size)
{
    std::string d = request.substr(0, 24);
    d[2] = char(d[2] | 1);
    for (int i = 0; i < 4; ++i)
        d[4 + i] = char(size >> (8 * i) & 0xFF);
    return d;
}

// The order of the members matters: tmpdir needs temp's path when it is built. TearDown() ends the
// connection while serial still exists. A test that destroys conn itself must null it, or it would
// be destroyed twice.
class KorvenRLink : public ::testing::Test {
protected:
    void Connect(CPort& port)
    {
        conn = new CKorvenRConnection;
        ASSERT_EQ(conn->Init(&port, DWORD(CKorvenRProtocol::kId), 1, 0), kOk);
        port.AddConn(conn);
    }
    // An ASSERT that fails in here leaves only this helper; the calling test goes on.
    void OnPty(sim::KorvenRPeerConfig config, sim::KorvenRPeerFaults faults = {}, bool coded = false)
    {
        peer = std::make_unique<KorvenRPeer>(config, faults);
        peer->Start(pty.Master());
        serial = std::make_unique<CSysSerialPort>();
        const std::string extra = coded ? ",ASCIIConversionNeeded=1" : "";
        ASSERT_EQ(serial->Init(("PortID=" + pty.SlavePath() + ",Baudrate=115200" + extra).c_str()), kOk);
        ASSERT_EQ(serial->Open(nullptr), kOk);
        Connect(*serial);
    }
    void TearDown() override
    {
        if (conn)
            conn->Destroy();
    }
    // Returns StartJob()'s code if it refuses the job, else the code the job ended with, so a test
    // need not know at which stage a request fails. The copy is a writable buffer that lives until
    // Result() returns.
    DWORD Run(const std::string& request, AsyncJob& job, const char* file = nullptr, DWORD timeout = 3000)
    {
        std::string copy = request;
        const DWORD started = conn->StartJob(copy.data(), DWORD(copy.size()), file, job.res, timeout, nullptr, -1, -1);
        return started == kOk ? job.Result() : started;
    }

    plat::testing::TempDir temp;
    plat::testing::ScopedEnv tmpdir{"TMPDIR", temp.Path()};
    plat::testing::PtyPair pty;
    std::unique_ptr<KorvenRPeer> peer;
    std::unique_ptr<CSysSerialPort> serial;
    CKorvenRConnection* conn = nullptr;
};

}  // namespace

// The 1500 request bytes and the file's 1700 make 3200, which takes four segments of at most 1000.
// The one data PDU the peer loses accounts for the second 0 in the expected order.
TEST_F(KorvenRLink, RequestWithAnAppendedFilePlainAndCoded)
{
    for (bool coded : {false, true}) {
        KorvenRDeadline deadline(300);
        sim::KorvenRPeerFaults lose;
        lose.loseDataPdus = 1;
        plat::testing::PtyPair line;
        // Each pass gets a fresh pseudo-terminal; the fixture's own is parked in line until the
        // swap at the end.
        std::swap(pty, line);
        OnPty({false, 2500, "", 1000}, lose, coded);
        const std::string fileData = Body(1700);
        const std::string path = temp.File(coded ? "coded.bin" : "plain.bin");
        // The unnamed stream closes at the end of this statement, so the file is complete before
        // the job reads it.
        std::ofstream(path, std::ios::binary) << fileData;
        // Announces only its own 1500 bytes; the peer must see 3200, which is 80 0C in bytes 4 and
        // 5.
        const std::string request = KorvenRRequest(Body(1500), "DATA.BIN");
        AsyncJob job;
        ASSERT_EQ(Run(request, job, path.c_str()), kOk) << coded;
        ASSERT_EQ(peer->Requests().size(), 1u);
        const sim::KorvenRRequest got = peer->Requests()[0];
        EXPECT_EQ(got.name, "DATA.BIN");
        EXPECT_EQ(got.data, Body(1500) + fileData) << coded;
        // The descriptor's size counts the appended file.
        EXPECT_EQ(uint8_t(got.descriptor[4]) | uint8_t(got.descriptor[5]) << 8, 3200);
        // Segment 3 waits until segment 0, the oldest of three, is acknowledged.
        EXPECT_EQ(peer->DataPdus(), (std::vector<int>{0, 1, 2, 0, 3})) << coded;
        const std::string data = KorvenRPeer::ReplyData(2500);
        EXPECT_EQ(job.Reply(), ReplyDescriptor(got.descriptor, 2500) + data) << coded;
        EXPECT_TRUE(std::filesystem::exists(path));  // the job flag was not set
        conn->Destroy();
        conn = nullptr;
        serial->Close();
        peer.reset();  // it serves the pseudo-terminal that goes with this pass
        std::swap(pty, line);
    }
}

TEST_F(KorvenRLink, ReplyIntoATemporaryFile)
{
    KorvenRDeadline deadline(300);
    sim::KorvenRPeerFaults reorder;
    reorder.reorderReply = true;
    reorder.loseDataPdus = 1;  // no ACK for the first try
    OnPty({false, 100 * 1024, "REPLY.DAT", 1000}, reorder);
    const std::string request = KorvenRRequest(Body(100));
    AsyncJob job;
    ASSERT_EQ(Run(request, job, nullptr, 5000), kOk);
    const std::string path = job.res.m_Text;
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.rfind(temp.Path() + "/P6_", 0), 0u) << path;
    // The caller gets the file's path in place of the data, and the size counts its terminating
    // zero.
    EXPECT_EQ(job.Reply(), ReplyDescriptor(request, path.size() + 1) + path + std::string(1, '\0'));
    EXPECT_EQ(plat::testing::TempDir::Read(path), KorvenRPeer::ReplyData(100 * 1024));
    EXPECT_EQ(peer->DataPdus(), (std::vector<int>{0, 0}));
    // Removed so that the count at the end can only find a file left by the failing job.
    std::filesystem::remove(path);

    // A reply that never completes leaves no file behind.
    sim::KorvenRPeerFaults missing;
    missing.withholdReplyPdu = 2;
    peer->SetFaults(missing);
    AsyncJob failing;
    EXPECT_EQ(Run(KorvenRRequest(Body(10)), failing, nullptr, 300), kKorvenRIncomplete);
    EXPECT_EQ(TempFiles(temp.Path()), 0u);
}

TEST_F(KorvenRLink, FaultsAndRefusedRequests)
{
    KorvenRDeadline deadline(300);
    OnPty({false, 10, "", 1000});
    struct Case {
        const char* name;
        sim::KorvenRPeerFaults faults;
        DWORD result;
    };
    sim::KorvenRPeerFaults cancelled, five, big, abort, lostAll;
    cancelled.faultCode = 0;
    five.faultCode = 5;
    big.faultCode = 999;
    abort.abort = true;
    lostAll.loseDataPdus = 1000;
    // The cases share one connection, so each job after the first also needs the link left usable
    // by the one before. Code 5 is added to the fault base, while 0 and 999 have results of their
    // own.
    const Case cases[] = {
        {"fault 0: cancelled", cancelled, kJobCancelled},
        {"fault 5", five, kKorvenRFaultBase + 5},
        {"fault 999", big, kKorvenRFaultOther},
        {"abort", abort, kKorvenRAborted},
        {"no ACK at all", lostAll, kPduRetriesExhausted},
    };
    for (const Case& c : cases) {
        peer->SetFaults(c.faults);
        AsyncJob job;
        EXPECT_EQ(Run(KorvenRRequest(Body(20)), job), c.result) << c.name;
    }
    peer->SetFaults({});
    AsyncJob mismatch, tooShort;
    EXPECT_EQ(Run(KorvenRRequest(Body(20), "", 21), mismatch), kInvalidArgument);
    EXPECT_EQ(Run(std::string(23, 'x'), tooShort), kInvalidArgument);
    // The job flag makes a failed job delete the file it was to append.
    const std::string path = temp.File("gone.bin");
    std::ofstream(path) << "x";
    AsyncJob flagged;
    // The file holds one byte, so 20 and 1 would make the announced 21, yet the job is refused:
    // the size must match the request's own data, without the file.
    std::string request = KorvenRRequest(Body(20), "", 21);
    ASSERT_EQ(conn->StartJob(request.data(), DWORD(request.size()), path.c_str(), flagged.res, 1000, nullptr, -1, -1,
                             true, nullptr, 0),
              kOk);
    EXPECT_EQ(flagged.Result(), kInvalidArgument);
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(KorvenRLink, OverTcpWithoutAcks)
{
    plat::testing::LoopbackListener listener;
    CTCPPort port;
    ASSERT_EQ(port.Init(("Service=" + std::to_string(listener.Port())).c_str()), kOk);
    ASSERT_EQ(port.Open("127.0.0.1"), kOk);
    plat::testing::UniqueFd line = listener.Accept(5000);
    ASSERT_TRUE(line.IsOpen());
    KorvenRPeer tcpPeer({true, 5000, "", 2000});
    tcpPeer.Start(line.Get());
    Connect(port);
    // 4500 bytes take three segments of at most 2000, and the peer must see each of them just
    // once.
    const std::string request = KorvenRRequest(Body(4500));
    AsyncJob job;
    ASSERT_EQ(Run(request, job), kOk);
    EXPECT_EQ(tcpPeer.Requests().at(0).data, Body(4500));
    EXPECT_EQ(tcpPeer.DataPdus(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(job.Reply(), ReplyDescriptor(request, 5000) + KorvenRPeer::ReplyData(5000));
    // The port is a local that is gone before TearDown() runs, so the connection has to end here.
    conn->Destroy();
    conn = nullptr;
    tcpPeer.Stop();
    port.Close();
}
