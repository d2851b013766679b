// The system's stop signal while the demo project's transfer run waits on
// the stopped recorder, or after a remote command that held it refused a
// start: the program ends at once, and no remote caller is left with a bus
// error.
#include "KORPROJECT/remote/ui/tests/DBusTestSupport.h"
#include "PLATFORM/testing/ChildProcess.h"
#include "PLATFORM/testing/ScopedEnv.h"
#include "PLATFORM/testing/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using plat::testing::ChildProcess;
using plat::testing::ScopedEnv;
using Clock = std::chrono::steady_clock;

constexpr const char* kBin = ZEB_BUILD_DIR "/bin/";
// What the program may take from the signal to its end: the transfer's
// stop pauses 2 s for the last deliveries.
constexpr auto kEndBound = std::chrono::seconds(5);

plat::testing::Finished RemoteTool(std::vector<std::string> args)
{
    return plat::testing::RunToEnd(std::string(kBin) + "korq-remote", std::move(args));
}

// The demo program on the simulated recorder, serving the bus with the
// project's device.
class DemoStopSignalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bus.Started());
        ASSERT_EQ(plat::testing::RunToEnd(std::string(kBin) + "korq-demo", {"prepare", tmp.Path()}).exitCode, 0);
        recorder = std::make_unique<ChildProcess>(std::string(kBin) + "zeb-simrecorder",
                                                  std::vector<std::string>{"--pty", "--address", "3"});
        const std::string terminal = recorder->NextLine(10000);
        ASSERT_FALSE(terminal.empty());
        ASSERT_EQ(plat::testing::RunToEnd(std::string(kBin) + "korq-demo", {"map", terminal}).exitCode, 0);
        program = std::make_unique<ChildProcess>(std::string(kBin) + "KorQProject",
                                                 std::vector<std::string>{tmp.File("Demo.prj")});
        // The program serves the bus, then it has the project's device.
        const Clock::time_point started = Clock::now();
        while (program->Running() && RemoteTool({"devices"}).out.rfind("1\t", 0) != 0) {
            ASSERT_LT(Clock::now() - started, std::chrono::seconds(60));
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        ASSERT_TRUE(program->Running());
    }
    void TearDown() override
    {
        if (recorder) ::kill(recorder->Pid(), SIGCONT);
    }

    // SIGTERM: the program ends within the bound, with status 0.
    void ExpectEndAtOnce(const std::function<void()>& afterSignal = {})
    {
        const Clock::time_point signalled = Clock::now();
        ASSERT_EQ(::kill(program->Pid(), SIGTERM), 0);
        if (afterSignal) afterSignal();
        // No second signal: Kill's wait alone, which ends the program by force after 10 s.
        EXPECT_EQ(program->Kill(0), 0);
        const auto took = Clock::now() - signalled;
        EXPECT_LT(took, kEndBound) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
    }

    plat::testing::TempDir tmp;
    remotetest::PrivateBus bus;
    ScopedEnv registry{"ZEB_REGISTRY_DIR", tmp.File("registry")};
    ScopedEnv session{"DBUS_SESSION_BUS_ADDRESS", bus.Address().toStdString()};
    ScopedEnv runtime{"XDG_RUNTIME_DIR", tmp.Path()};
    ScopedEnv platform{"QT_QPA_PLATFORM", "offscreen"};
    std::unique_ptr<ChildProcess> recorder;
    std::unique_ptr<ChildProcess> program;
    QDBusConnection callers = bus.Connect("callers");
};

TEST_F(DemoStopSignalTest, TheProgramEndsAtOnceWhileARunWaitsForTheStoppedRecorder)
{
    ASSERT_EQ(::kill(recorder->Pid(), SIGSTOP), 0);
    // Due at once: its run logs in to the silent recorder and holds the device.
    ASSERT_EQ(RemoteTool({"start"}).exitCode, 0);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    // The device's state waits for the run's turn.
    remotetest::ThreadCaller waiting(callers, {remotetest::RequestPart(522, QByteArray::fromHex("01000000"))});
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    std::unique_ptr<remotetest::ThreadCaller> meanwhile;
    ExpectEndAtOnce([&] {
        meanwhile = std::make_unique<remotetest::ThreadCaller>(
            callers, std::vector<QByteArray>{remotetest::RequestPart(511)});
    });
    ::kill(recorder->Pid(), SIGCONT);
    ASSERT_TRUE(meanwhile);
    // Each one got a result code, none the bus's error (-1).
    for (remotetest::ThreadCaller* caller : {&waiting, meanwhile.get()}) {
        const auto& answers = caller->Join();
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_NE(answers[0].result, -1);
    }
}

// A send of the communication settings holds the stopped recorder: a start
// of the transfer meanwhile is refused (no end has to wait for a transfer),
// the send ends once the recorder answers, and SIGTERM ends the program.
TEST_F(DemoStopSignalTest, TheProgramEndsAtOnceAfterACommandThatRefusedTheStart)
{
    ASSERT_EQ(::kill(recorder->Pid(), SIGSTOP), 0);
    remotetest::ThreadCaller sender(
        callers, {remotetest::RequestPart(551, QByteArray::fromHex("010000001000000000000000"))});
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_NE(RemoteTool({"start"}).exitCode, 0);
    ASSERT_EQ(::kill(recorder->Pid(), SIGCONT), 0);
    const auto& sent = sender.Join();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].result, 0);
    ASSERT_TRUE(program->Running());
    ExpectEndAtOnce();
}

}  // namespace
