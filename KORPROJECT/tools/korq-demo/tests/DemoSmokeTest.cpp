// The run command's chain without a display: scripts/demo on this build's
// programs, driven over the automation object like a script would.
#include "KORPROJECT/remote/ui/tests/DBusTestSupport.h"
#include "PLATFORM/testing/ChildProcess.h"
#include "PLATFORM/testing/ScopedEnv.h"
#include "PLATFORM/testing/TempDir.h"

#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <sstream>
#include <string>

namespace {

using plat::testing::ScopedEnv;
using plat::testing::TempDir;
using Clock = std::chrono::steady_clock;

constexpr int kRemoteMs = 60000;
constexpr int kPollMs = 250;

struct RemoteResult {
    int exitCode = -1;
    std::string out;
};

// One run of korq-remote, ended by force when it takes too long.
RemoteResult Remote(const QStringList& args)
{
    QProcess remote;
    remote.start(QStringLiteral(ZEB_BUILD_DIR "/bin/korq-remote"), args);
    if (!remote.waitForFinished(kRemoteMs)) {
        remote.kill();
        remote.waitForFinished(kRemoteMs);
        return {};
    }
    return {remote.exitStatus() == QProcess::NormalExit ? remote.exitCode() : -1,
            remote.readAllStandardOutput().toStdString()};
}

// Asks until the condition holds; false once the time is up.
bool Within(std::chrono::seconds limit, const std::function<bool()>& condition)
{
    const auto end = Clock::now() + limit;
    while (!condition()) {
        if (Clock::now() > end) return false;
        QThread::msleep(kPollMs);  // a poll's pace: every look starts a program
    }
    return true;
}

// A line of the directory whose channel has its earliest value:
// "0xKEY\tFIRST\tLAST", "-" for a channel without values.
bool HasChannelWithValues(const std::string& directory)
{
    std::istringstream lines(directory);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t tab = line.find('\t');
        if (line.rfind("0x", 0) == 0 && tab != std::string::npos && line.compare(tab + 1, 2, "-\t") != 0) return true;
    }
    return false;
}

bool IsSimulatorRunning(const std::string& pid)
{
    return TempDir::Read("/proc/" + pid + "/cmdline").find("zeb-simrecorder") != std::string::npos;
}

TEST(DemoSmokeTest, ValuesOfTheSimulatedRecorderArriveAndAStopSignalEndsTheDemo)
{
    TempDir tmp;
    remotetest::PrivateBus bus;
    ASSERT_TRUE(bus.Started());
    ScopedEnv data("XDG_DATA_HOME", tmp.Path());
    ScopedEnv session("DBUS_SESSION_BUS_ADDRESS", bus.Address().toStdString());
    ScopedEnv build("BUILD_DIR", ZEB_BUILD_DIR);
    // A runtime folder of its own: the program's claim meets no other test's program.
    ScopedEnv runtime("XDG_RUNTIME_DIR", tmp.Path());

    plat::testing::ChildProcess demo(ZEB_DEMO_SCRIPT, {"--offscreen"});
    ASSERT_TRUE(demo.Started());
    // "simulated recorder PID on TERMINAL"
    std::istringstream started(demo.NextLine(60000));
    std::string simulated, recorder, pid;
    started >> simulated >> recorder >> pid;
    ASSERT_EQ(simulated + " " + recorder, "simulated recorder");
    ASSERT_TRUE(IsSimulatorRunning(pid));

    // The program serves the bus, then it has the project's device.
    std::string devices;
    ASSERT_TRUE(Within(std::chrono::seconds(60), [&] {
        devices = Remote({"devices"}).out;
        return devices.rfind("1\tGer\xC3\xA4t 1\t", 0) == 0;
    })) << devices;
    EXPECT_EQ(Remote({"open", "99"}).exitCode, 1) << "an unlisted project is not opened";
    ASSERT_EQ(Remote({"start"}).exitCode, 0);
    std::string directory;
    EXPECT_TRUE(Within(std::chrono::seconds(90), [&] {
        directory = Remote({"dir", "1"}).out;
        return HasChannelWithValues(directory);
    })) << directory;
    EXPECT_EQ(Remote({"stop"}).exitCode, 0);

    EXPECT_EQ(demo.Kill(SIGTERM), 0);
    EXPECT_FALSE(IsSimulatorRunning(pid));
    if (IsSimulatorRunning(pid)) QProcess::execute("kill", {QString::fromStdString(pid)});
}

}  // namespace
