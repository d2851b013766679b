// A fetch cut short by a kill of the program: the recorder keeps its values,
// the program started again fetches them all anew, and each is stored once.

#include "RecorderProject.h"

#include "KORPROJECT/project/DeviceDataFiles.h"
#include "Lib/conncfg/DataTransferInfo.h"
#include "Lib/conncfg/ConnectionCfg.h"
#include "Lib/device/KorDevice.h"
#include "PLATFORM/testing/ChildProcess.h"
#include "PLATFORM/testing/PtyPair.h"
#include "PLATFORM/testing/ScopedEnv.h"
#include "PLATFORM/testing/TempDir.h"

#include <sys/ioctl.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

namespace cmdtest {
namespace {

// Set for the program's part: "<folder of Proj.prj>\n<recorder's line>".
constexpr const char* kProgramRole = "ZEB_TEST_FETCHING_PROGRAM";
constexpr int kValues = 400;
constexpr int kBlocksBeforeKill = 5;  // of 18 records each
constexpr int kWaitMs = 60000;
constexpr const char* kDataLine = "DATA ";

bool WaitFor(const std::function<bool()>& condition)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

size_t SizeOf(const std::string& path)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    return error ? 0 : size_t(size);
}

// The program: the project "Proj.prj" in the folder, whose one device fetches
// from the line, appending to its recordings, until it is killed. It names
// the device's DATA file first.
class FetchingProgram : public RecorderProject {};

TEST_F(FetchingProgram, FetchesUntilKilled)
{
    const char* role = std::getenv(kProgramRole);
    if (!role)
        GTEST_SKIP() << "the program's part of KilledFetchTest";
    const std::string text = role;
    const std::string folder = text.substr(0, text.find('\n'));
    MapComPort(1, text.substr(text.find('\n') + 1));
    document.path = folder + "/Proj.prj";
    NvDevice& node = AddDeviceOnPort(*master, "Station A", 1);
    DataTransferInfo dueNow;
    dueNow.Interval = 0;
    node.GetDevice()->SetDataTransferInfo(dueNow);
    std::string dataFolder;
    ASSERT_EQ(master->StartDataTransfer(3, dataFolder), 0u);
    std::printf("%s%s\n", kDataLine, nvproject::DataFilePath(dataFolder, node.GetId()).c_str());
    std::fflush(stdout);
    EXPECT_TRUE(node.GetDevice()->GetConnectionCfg()->WaitForTransferThread(kWaitMs));
    std::this_thread::sleep_for(std::chrono::milliseconds(kWaitMs));  // killed meanwhile
}

TEST(KilledFetchTest, TheProgramStartedAgainStoresEachValueOnce)
{
    plat::testing::TempDir tmp;
    ASSERT_TRUE(std::filesystem::create_directory(tmp.File("Proj")));
    plat::testing::PtyPair pty;
    sim::SimRecorder recorder(RecorderAt3(), {.blocksBeforeSilence = kBlocksBeforeKill});
    recorder.WithDevice([](sim::RecorderDevice& d) { d.StoreRecords(NumberedRecords(1, kValues)); });
    recorder.Start(pty.Master());
    const plat::testing::ScopedEnv role(kProgramRole, tmp.Path() + "\n" + pty.SlavePath());
    // The killed programs leave their temporary folders here, to go with ours.
    ASSERT_TRUE(std::filesystem::create_directory(tmp.File("programs")));
    const plat::testing::ScopedEnv programsTmp("TMPDIR", tmp.File("programs"));
    const std::vector<std::string> args = {"--gtest_filter=FetchingProgram.FetchesUntilKilled"};
    std::string data;
    {
        plat::testing::ChildProcess program("/proc/self/exe", args);
        while (data.empty()) {
            const std::string line = program.NextLine(kWaitMs);
            ASSERT_FALSE(line.empty()) << "the program names its file";
            if (line.rfind(kDataLine, 0) == 0)
                data = line.substr(std::string(kDataLine).size());
        }
        // Killed inside the fetch, once the blocks it had are stored.
        ASSERT_TRUE(WaitFor([&] { return SizeOf(data) == kBlocksBeforeKill * 18u * 18u; }));
        ASSERT_TRUE(WaitFor([&] { return recorder.Silent(); }));
        program.Kill(SIGKILL);
    }
    EXPECT_EQ(recorder.StoredRecords(), size_t(kValues));
    // The pair's own slave end keeps the line open, and with it the killed
    // program's claim on it; a real line loses that with its last close.
    ASSERT_EQ(::ioctl(pty.Slave(), TIOCNXCL), 0);
    recorder.SetFaults({});
    {
        plat::testing::ChildProcess again("/proc/self/exe", args);
        ASSERT_TRUE(WaitFor([&] { return recorder.StoredRecords() == 0; })) << "the fetch completes";
        again.Kill(SIGKILL);
    }
    recorder.Stop();
    EXPECT_EQ(StoredNumbers(data), Numbers(1, kValues));
}

}  // namespace
}  // namespace cmdtest
