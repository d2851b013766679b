// A device command of the user on a device behind the redirector whose far
// side stopped answering once the link was up: the program goes on serving
// remote reads while the command waits, and the command ends with its error
// in bounded time.
#include "OneDeviceApp.h"

#include "COMM/redirector/RedirTiming.h"
#include "KORPROJECT/app/document/KorProjectDoc.h"
#include "KORPROJECT/app/ui/frame/MainFrame.h"
#include "KORPROJECT/app/ui/view/KorProjectView.h"
#include "KORPROJECT/project/CommandIds.h"
#include "KORPROJECT/project/NvDevice.h"
#include "KORPROJECT/project/NvMaster.h"
#include "KORPROJECT/project/ProjectStrings.h"
#include "KORPROJECT/remote/RemoteResults.h"
#include "KORPROJECT/remote/ui/ExchangeBesideTheLoop.h"
#include "Lib/commands/RedirectorCommCmdInterface.h"
#include "Lib/connection/DeviceResults.h"
#include "Lib/tests/RedirLoopback.h"
#include "PLATFORM/system/StopSignals.h"
#include "PLATFORM/testing/TimeScale.h"
#include "WVS/errors/ErrText.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <pthread.h>
#include <thread>

namespace {

// The remote program's answers come this late: never, for the test.
constexpr int kSilentMs = 600000;
constexpr uint32_t kRequestTimeoutMs = 6000;
constexpr uint32_t kReplyMarginMs = 1000;

class RedirCommandWaitTest : public apptest::OneDeviceApp {
protected:
    static void SetUpTestSuite() { cfgtest::RedirLoopback::ChoosePort(); }
    static void TearDownTestSuite() { cfgtest::RedirLoopback::ForgetPort(); }

    RedirCommandWaitTest()
    {
        CRedirectorCommCmdInterface::SetRequestTimeoutMs(kRequestTimeoutMs);
        redir::RedirWaits().replyMarginMs = kReplyMarginMs;
    }
    // The remote program's device 5, whose answers never come.
    void StartWithSilentDevice()
    {
        sim::RemoteMainOptions silent;
        silent.replyDelayMs = kSilentMs;
        redir.StartPeer(std::move(silent));
        StartWithDevice({{"Connection", "4"}, {"RedirTyp", "0"}, {"IPAddress", "127.0.0.1"}, {"DeviceID", "5"}});
    }
    ~RedirCommandWaitTest() override
    {
        CRedirectorCommCmdInterface::SetRequestTimeoutMs(CRedirectorCommCmdInterface::kRequestTimeoutMs);
        redir::RedirWaits().replyMarginMs = 10000;
    }
    void TearDown() override
    {
        OneDeviceApp::TearDown();
        redir.peer.reset();
    }

    cfgtest::RedirLoopback redir;
};

// "Gerät neu starten" on device 5 of the remote program: the link comes up,
// the remote open gets no answer. A read sent while it waits is answered
// within 2 s; the command ends once the request's time has passed, with the
// failed remote open's result (no reply data) in its message.
TEST_F(RedirCommandWaitTest, ARemoteReadIsAnsweredWhileACommandWaitsForTheSilentPeer)
{
    StartWithSilentDevice();
    QDBusConnection callerBus = bus.Connect("caller");
    std::unique_ptr<remotetest::ThreadCaller> reader;
    // Not from the GUI thread, which the command holds: the read goes out
    // once the request has reached the silent peer.
    std::thread sender([&] {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (redir.peer->Requests() == 0 && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        reader = std::make_unique<remotetest::ThreadCaller>(callerBus,
                                                            std::vector<QByteArray>{remotetest::RequestPart(511)});
    });
    QElapsedTimer clock;
    clock.start();
    app->Frame()->ExecuteCommand(nvproject::kIdRestart);
    const qint64 tookMs = clock.elapsed();
    sender.join();
    ASSERT_TRUE(reader);
    const auto& answers = reader->Join();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].result, 0);
    EXPECT_LT(answers[0].ms, 2000);
    // The request's bound and the transfer's, with room for a loaded machine.
    EXPECT_GE(tookMs, kRequestTimeoutMs);
    EXPECT_LT(tookMs, kRequestTimeoutMs + kReplyMarginMs + 20000);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, nvproject::LoadString(nvproject::kStrRestartFailed) + ":\n" +
                                         zebutil::GetErrText(korqdev::kUnexpectedLength, zebutil::LangDefault));
}

// The system's stop while a caller's 522 waits for the silent remote program:
// the exchange is cancelled as a serial device's is, so that it ends within
// the stop and its caller gets its result, not the busy answer of one given up.
TEST_F(RedirCommandWaitTest, TheStopSignalEndsARemoteExchangeThatWaitsForTheSilentPeer)
{
    plat::StopSignals stopSignals;  // this thread's stop signals from now on
    ASSERT_GE(stopSignals.Fd(), 0);
    StartWithSilentDevice();
    app->WatchStopSignals(stopSignals);
    std::vector<NvComponent*> nodes;
    static_cast<CKorProjectDoc&>(View().GetDocument()).GetMaster()->CollectByClass(&NvDevice::runtimeClass, nodes);
    ASSERT_EQ(nodes.size(), 1u);
    const uint32_t id = static_cast<NvDevice&>(*nodes[0]).GetId();
    QByteArray device(4, '\0');
    for (int k = 0; k < 4; ++k)
        device[k] = char(id >> (8 * k));
    remotetest::ThreadCaller caller(bus.Connect("caller"), {remotetest::RequestPart(522, device)});
    ASSERT_TRUE(remotetest::PumpUntil([&] { return redir.peer->Requests() > 0; }, 60000));

    QElapsedTimer clock;
    clock.start();
    ASSERT_EQ(::pthread_kill(::pthread_self(), SIGTERM), 0);
    ASSERT_TRUE(remotetest::PumpUntil([&] { return caller.Done(); }, 60000));
    const auto& answers = caller.Join();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_NE(answers[0].result, -1) << "not answered";
    EXPECT_NE(answers[0].result, int(remote::kProgramBusy)) << "the exchange did not end within the stop";
    EXPECT_LT(clock.elapsed(), plat::testing::ScaledMs(int(remote::ExchangesBesideTheLoop::kStopMs)));
}

}  // namespace
