// Lines that fail under an open port: a device that goes away, a peer that
// resets, noise, and answers that come after their job ended. Each job ends
// with its code in bounded time, and the port thread does not spin.
#include "AsyncJob.h"
#include "CommTestSupport.h"

#include "COMM/core/CommResults.h"
#include "COMM/jobs/CommRes.h"
#include "COMM/ports/SerialResults.h"
#include "COMM/ports/SysSerialPort.h"
#include "COMM/ports/TCPPort.h"
#include "PLATFORM/net/SocketOption.h"
#include "PLATFORM/sync/Event.h"
#include "PLATFORM/testing/FdIo.h"
#include "PLATFORM/testing/LoopbackListener.h"
#include "PLATFORM/testing/PtyPair.h"
#include "PLATFORM/testing/ThreadCpu.h"
#include "SIM/recorder/SimRecorder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

using namespace comm;
using namespace commtest;

namespace {

constexpr DWORD kLineIdleMs = 100;  // the serial port's MaxIdleTime
// What a loaded two-core machine may add to a bound.
constexpr DWORD kLineSlackMs = 500;

// The recorder on a pseudo-terminal and a serial port on its other side.
struct RecorderLine {
    explicit RecorderLine(sim::RecorderConfig config, sim::RecorderFaults faults = {}, DWORD baud = 115200)
        : recorder(std::move(config), faults)
    {
        recorder.Start(pty.Master());
        EXPECT_EQ(port.Init(("PortID=" + pty.SlavePath() + ",Baudrate=" + std::to_string(baud)).c_str()), kOk);
        EXPECT_EQ(port.Open(nullptr), kOk);
        conn = TestConnection::Make(&port, 97, 1);
    }

    DWORD Exchange(const std::string& request, DWORD timeout, std::string* reply = nullptr)
    {
        AsyncJob job;
        DWORD result = job.Start(conn, request, timeout);
        if (result == kOk)
            result = job.Result();
        if (reply)
            *reply = commtest::ReplyText(job.res);
        return result;
    }

    // The device goes away, as an unplugged adapter does.
    void Unplug()
    {
        recorder.Stop();
        pty.CloseMaster();
    }

    plat::testing::PtyPair pty;
    sim::SimRecorder recorder;
    CSysSerialPort port;
    CConnection* conn = nullptr;
};

}  // namespace

TEST(SerialHangUp, EndsJobsWithTheIoFailureAndLeavesTheThreadIdle)
{
    for (bool duringTransfer : {false, true}) {
        SCOPED_TRACE(duringTransfer ? "during a file transfer" : "while idle");
        sim::RecorderConfig config;
        for (int i = 0; i < 8000; ++i)
            config.files[2] += char(i * 7);
        config.blockSize = 4000;
        sim::RecorderFaults paced;
        paced.paceBaud = 9600;  // a block takes seconds
        paced.chunkSize = 200;  // the recorder stops between pieces
        paced.chunkGapMs = 20;
        RecorderLine line(config, paced, 9600);
        if (duringTransfer) {
            ASSERT_EQ(line.Exchange("XS000302B", 2000), kOk);
            AsyncJob block;
            ASSERT_EQ(block.Start(line.conn, "XR00010", 20000), kOk);
            ASSERT_TRUE(Eventually([&] { return line.recorder.Requests().size() == 2; }));
            line.Unplug();
            const DWORD start = Millis();
            EXPECT_EQ(block.Result(), kSerialIoFailure);
            EXPECT_LT(Millis() - start, kLineSlackMs);  // at once, not at its time-out
        } else {
            ASSERT_EQ(line.Exchange("G00000", 2000), kOk);
            line.Unplug();
        }

        const auto before = plat::testing::ThreadCpuMs();
        CEvent(false, false).Wait(2000);  // the window the CPU time is measured over
        const auto after = plat::testing::ThreadCpuMs();
        EXPECT_LT(plat::testing::BusiestThreadMs(before, after), 100u);  // under 5 % of a core

        const DWORD start = Millis();
        EXPECT_EQ(line.Exchange("G00000", 1000), kSerialIoFailure);
        EXPECT_LT(Millis() - start, 1000u);
    }
}

TEST(SerialHangUp, EndsAnOpenPhaseAtOnce)
{
    struct Case {
        const char* name;
        const char* call;  // null: wait for a call
    };
    for (const Case& c : {Case{"waiting for a call", nullptr}, Case{"calling", "1"}}) {
        SCOPED_TRACE(c.name);
        plat::testing::PtyPair pty;
        CSysSerialPort port;
        ASSERT_EQ(port.Init(("PortID=" + pty.SlavePath() + ",Baudrate=9600,DeviceType=TIRON 16 BIT").c_str()), kOk);
        PortJob open;
        ASSERT_EQ(port.StartOpenJob(open.res, c.call), kOk);
        pty.CloseMaster();
        const DWORD start = Millis();
        EXPECT_EQ(open.Result(), kSerialIoFailure);
        EXPECT_LT(Millis() - start, 2000u);  // the phase's own limit is 10 s
        EXPECT_FALSE(port.IsOpen());
    }
}

TEST(TcpReset, NextJobsEndWithTheResetsCodeAndTheProcessLivesOn)
{
    plat::testing::LoopbackListener listener;
    CTCPPort port;
    ASSERT_EQ(port.Init(("Service=" + std::to_string(listener.Port())).c_str()), kOk);
    ASSERT_EQ(port.Open("127.0.0.1"), kOk);
    plat::testing::UniqueFd peer = listener.Accept(5000);
    ASSERT_TRUE(peer.IsOpen());
    plat::testing::WriteAll(peer.Get(), "\x02" "0");  // unasked bytes, then a reset
    const plat::net::Linger hard{1, 0};
    ASSERT_EQ(plat::net::SetOption(peer.Get(), plat::net::kSolSocket, plat::net::kSoLinger, &hard, sizeof hard), 0);
    peer.Close();

    // The second job would write to the reset socket again, which raises
    // SIGPIPE unless sends suppress it.
    CConnection* conn = TestConnection::Make(&port, 97, 1);
    for (int i = 0; i < 2; ++i) {
        AsyncJob job;
        const DWORD start = Millis();
        DWORD result = job.Start(conn, "G00000", 1000);
        if (result == kOk)
            result = job.Result(5000);
        EXPECT_EQ(result, kLineBroken) << i;
        EXPECT_LT(Millis() - start, 1000u) << i;  // not its time-out: the line is gone
    }
    EXPECT_NE(port.WriteBytesBlocking("x", 1, 1000), kOk);
}

TEST(CancelledJob, ItsLateAnswerNeverEndsTheNextJob)
{
    sim::RecorderConfig config;
    config.identification = "KORVEN SIMULATED";
    config.files[2] = std::string(3000, 'd');
    config.blockSize = 300;  // an answer of a third of a second at 9600 baud
    sim::RecorderFaults paced;
    paced.paceBaud = 9600;
    RecorderLine line(config, paced, 9600);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(line.Exchange("XS000302B", 2000), kOk);
        AsyncJob block;
        ASSERT_EQ(block.Start(line.conn, "XR00010", 5000), kOk);
        // Cancelled at different points: before the answer begins, and inside it.
        CEvent(false, false).Wait(5 + DWORD(round % 5) * 10);
        EXPECT_EQ(block.res.CancelJob(), kOk);
        EXPECT_EQ(block.Result(), kJobCancelled);

        std::string reply;
        EXPECT_EQ(line.Exchange("G00000", 3000, &reply), kOk);
        EXPECT_EQ(reply.substr(0, 6), "g00062");
    }
}

TEST(NoisyLine, JobEndsWithItsTimeOutWithinItsBound)
{
    struct Case {
        const char* name;
        std::string first;
        std::string piece;  // every 50 ms
    };
    const Case cases[] = {
        {"a byte every 50 ms", "A", "A"},
        {"STX and an endless body", "\x02" "01x09999", "body"},
    };
    const DWORD timeout = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PtySerialPort line;
        CConnection* conn = TestConnection::Make(&line.port, 97, 1);
        NoisyPeer noise(line.pty.Master(), c.first, c.piece);
        AsyncJob job;
        const DWORD start = Millis();
        ASSERT_EQ(job.Start(conn, "G00000", timeout), kOk);
        EXPECT_EQ(job.Result(), kReplyTimeout);
        // Noise that restarted the wait would keep the job for good: a bound
        // with room for a loaded sanitizer build still shows it.
        EXPECT_LT(Millis() - start, timeout + 2 * kLineIdleMs + 3 * kLineSlackMs);
    }
}
