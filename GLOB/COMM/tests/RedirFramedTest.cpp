#include "COMM/connections/Connection.h"
#include "COMM/core/CommResults.h"
#include "COMM/jobs/CommRes.h"
#include "COMM/ports/Port.h"
#include "COMM/redirector/RedirConnTable.h"
#include "COMM/redirector/RedirConnection.h"
#include "COMM/redirector/RedirResults.h"
#include "COMM/redirector/RedirShared.h"
#include "COMM/redirector/RedirTiming.h"
#include "CommTestSupport.h"
#include "PLATFORM/testing/PtyPair.h"
#include "RedirTestSupport.h"
#include "SIM/recorder/SimRecorder.h"
#include "SIM/relay/FrameRelay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

using namespace comm;
using commtest::EchoApp;

namespace {

// One end of a framed redirector line: a serial port on a pseudo-terminal
// with a redirector connection whose transfer runs.
struct LineEnd : commtest::RedirEnd {
    LineEnd(const std::string& device, const std::string& extra)
        : RedirEnd("SysSerial", "PortID=" + device + ",Baudrate=115200" + extra, nullptr)
    {
    }
};

// Retransmissions come after the port's idle time plus this.
struct QuickResends {
    QuickResends() { redir::RedirWaits().sendExtraMs = 300; }
    ~QuickResends() { redir::RedirWaits().sendExtraMs = 30000; }
};

std::string Pattern(size_t size)
{
    std::string data(size, '\0');
    for (size_t k = 0; k < size; ++k)
        data[k] = char(k * 13 + k / 251);
    return data;
}

}  // namespace

// Two pseudo-terminal pairs joined by the relay: the client on one, the
// serving end with an echoing application on the other.
class RedirFramedTest : public ::testing::TestWithParam<const char*> {
protected:
    sim::RelayFaults Lossy()
    {
        sim::RelayFaults f;
        f.drop = 0.03;
        f.duplicate = 0.03;
        f.corrupt = 0.03;
        f.reorder = 0.03;
        f.delay = 0.02;
        f.delayMs = 20;
        f.seed = 11;
        return f;
    }

    QuickResends quick;
    plat::testing::PtyPair clientLine;
    plat::testing::PtyPair serverLine;
    sim::FrameRelay relay{clientLine.Master(), serverLine.Master()};
};

TEST_P(RedirFramedTest, LargeRequestAndReplyCrossALossyLine)
{
    relay.SetFaults(Lossy());
    LineEnd server(serverLine.SlavePath(), GetParam());
    LineEnd client(clientLine.SlavePath(), GetParam());
    ASSERT_TRUE(server.conn && client.conn);
    EchoApp app(server.conn);
    const std::string data = Pattern(100 * 1024);
    CommResTp res;
    ASSERT_EQ(client.conn->DoSWDevJob(const_cast<char*>(data.data()), DWORD(data.size()), res, 60000, nullptr,
                                      int16_t(EchoApp::kShareId), 0, -1),
              kOk);
    EXPECT_TRUE(commtest::ReplyText(res) == data);
    const sim::FrameRelay::Counts counts = relay.Stats();
    EXPECT_GT(counts.dropped + counts.corrupted, 0u);
    EXPECT_GT(counts.duplicated + counts.reordered, 0u);
}

TEST_P(RedirFramedTest, RemoteDeviceJobOverALossyLine)
{
    plat::testing::PtyPair recorderLine;
    sim::RecorderConfig config;
    config.identification = "KORVEN SIMULATED";
    sim::SimRecorder recorder(config);
    recorder.Start(recorderLine.Master());
    CPort* made = nullptr;
    const std::string deviceConfig = "PortID=" + recorderLine.SlavePath() + ",Baudrate=115200";
    ASSERT_EQ(CPort::CreateAndInitPort("SysSerial", deviceConfig.c_str(), made), kOk);
    std::unique_ptr<CPort> devicePort(made);
    ASSERT_EQ(devicePort->Open(nullptr), kOk);
    CConnection* device = nullptr;
    ASSERT_EQ(devicePort->CreateConn(97, 1, 0, device), kOk);
    CConnection::SetSharedDeviceTable(&redir::DevConnsShared());
    device->ShareDevice(1, nullptr, true);

    // Every frame held back behind the next: the reply overtakes the
    // acknowledgement of the request's last frame.
    sim::RelayFaults reordered;
    reordered.reorder = 1;
    for (const sim::RelayFaults& faults : {Lossy(), reordered}) {
        relay.SetFaults(faults);
        LineEnd server(serverLine.SlavePath(), GetParam());
        LineEnd client(clientLine.SlavePath(), GetParam());
        ASSERT_TRUE(server.conn && client.conn);
        commtest::TestConnection remote;
        ASSERT_EQ(remote.Init(client.conn, 97, 1, 0), kOk);
        for (int k = 0; k < 5; ++k) {
            CommResTp res;
            std::string request = "G00000";
            ASSERT_EQ(remote.DoJob(request.data(), DWORD(request.size()), nullptr, res, 3000, nullptr, 1, 0), kOk);
            const std::string reply = commtest::ReplyText(res);
            EXPECT_EQ(reply.substr(0, 6), "g00062");
            EXPECT_EQ(reply.size(), 6u + 62u);
        }
    }
    redir::DevConnsShared().RemoveConn(device);
}

TEST_P(RedirFramedTest, CutLineEndsTheRequestWith0xE0068)
{
    LineEnd server(serverLine.SlavePath(), GetParam());
    LineEnd client(clientLine.SlavePath(), GetParam());
    ASSERT_TRUE(server.conn && client.conn);
    EchoApp app(server.conn);
    sim::RelayFaults cut;
    cut.cut = true;
    relay.SetFaults(cut);
    CommResTp res;
    std::string data = "lost";
    EXPECT_EQ(client.conn->DoSWDevJob(data.data(), 4, res, 60000, nullptr, int16_t(EchoApp::kShareId), 0, -1),
              kRedirFrameNotDelivered);
}

// Both ends send a packet of one frame at once and wait for its
// acknowledgement: each acknowledges the other's frame without waiting for a
// resend (which would come only after the request's time-out here), and the
// reply queued meanwhile goes out as soon as the share is through.
TEST_P(RedirFramedTest, CrossingFramesAreAcknowledgedAtOnce)
{
    redir::RedirWaits().sendExtraMs = 30000;
    sim::RelayFaults slow;
    slow.delay = 1;
    slow.delayMs = 50;
    relay.SetFaults(slow);
    LineEnd server(serverLine.SlavePath(), GetParam());
    LineEnd client(clientLine.SlavePath(), GetParam());
    ASSERT_TRUE(server.conn && client.conn);
    EchoApp app(server.conn);
    CommResTp res;
    std::string data = "cross";
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(client.conn->DoSWDevJob(data.data(), 5, res, 2000, nullptr, int16_t(EchoApp::kShareId), 0, -1), kOk);
    EXPECT_EQ(commtest::ReplyText(res), data);
    // Nor does the reply wait behind the share for the transfer's idle wake-up (5 s).
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(4000));
}

// A cancel that comes after the request's last frame went out, while its
// acknowledgement is still on the way back, still reaches the serving end.
TEST_P(RedirFramedTest, CancelBeforeTheLastFrameIsAcknowledgedEndsTheRequest)
{
    redir::RedirWaits().sendExtraMs = 30000;  // no resend while the acknowledgement travels
    sim::RelayFaults slow;
    slow.delay = 1;
    slow.delayMs = 500;
    relay.SetFaults(slow);
    LineEnd server(serverLine.SlavePath(), GetParam());
    LineEnd client(clientLine.SlavePath(), GetParam());
    ASSERT_TRUE(server.conn && client.conn);
    EchoApp silent(server.conn, false);
    CEvent event(false, true);
    CommResTp res(&event);
    std::string data = "wait";
    ASSERT_EQ(client.conn->StartSWDevJob(data.data(), 4, res, 20000, nullptr, int16_t(EchoApp::kShareId), 0, -1),
              kOk);
    ASSERT_TRUE(commtest::Eventually([&] { return silent.Taken() == 1; }));
    EXPECT_EQ(client.conn->CancelRPC(res.JobHndl()), kOk);
    ASSERT_EQ(event.Wait(10000), WAIT_OBJECT_0);
    EXPECT_EQ(res.m_EndResult, kJobCancelled);
}

INSTANTIATE_TEST_SUITE_P(BinaryAndPacked, RedirFramedTest, ::testing::Values("", ",ASCIIConversionNeeded=1"));
