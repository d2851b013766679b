// A device command of the user on a device behind the redirector whose far
// side stopped answering once the link was up: the program goes on serving
// remote reads while the command waits, and the command ends with its error
// in bounded time.
#include "OneDeviceApp.h"

#include "COMM/redirector/RedirTiming.h"
#include "KORPROJECT/app/ui/frame/MainFrame.h"
#include "KORPROJECT/project/CommandIds.h"
#include "KORPROJECT/project/ProjectStrings.h"
#include "Lib/commands/RedirectorCommCmdInterface.h"
#include "Lib/connection/DeviceResults.h"
#include "Lib/tests/RedirLoopback.h"
#include "WVS/errors/ErrText.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <chrono>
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
    sim::RemoteMainOptions silent;
    silent.replyDelayMs = kSilentMs;
    redir.StartPeer(std::move(silent));
    StartWithDevice({{"Connection", "4"}, {"RedirTyp", "0"}, {"IPAddress", "127.0.0.1"}, {"DeviceID", "5"}});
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

}  // namespace
