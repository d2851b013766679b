// A recorder lost in the middle of a running data transfer: the user hears of
// it by a status line for each failed run and the log, the other device goes
// on, and the lost one delivers again once it answers.

#include "RecorderProject.h"

#include "COMM/core/CommResults.h"
#include "KORPROJECT/project/DeviceDataFiles.h"
#include "KORPROJECT/project/ProjectResults.h"
#include "Lib/conncfg/ConnectionCfg.h"
#include "Lib/conncfg/KorQTimerClient.h"
#include "Lib/connection/KorQDevSerialConnection.h"
#include "Lib/device/KorDevice.h"
#include "WVS/errors/ErrText.h"
#include "PLATFORM/testing/FileSizeLimit.h"
#include "WVS/log/Log.h"

#include <cerrno>
#include <chrono>
#include <sstream>
#include <system_error>
#include <thread>

namespace cmdtest {
namespace {

constexpr int kRunMs = 20000;
// Each of the three tries waits this long for the silent recorder.
constexpr DWORD kShortReplyTimeoutMs = 1000;

class TransferFailureTest : public RecorderProject {
protected:
    TransferFailureTest()
        : lost(AddRecorderDevice(*master, "Station A")), healthy(AddRecorderDevice(*master, "Station B"))
    {
        zebutil::EnableLogOutput(zebutil::kLogClassError, tmp.File("zeb.log").c_str());
        // Due at once and again at every tick.
        DataTransferInfo info;
        info.Interval = 0;
        for (NvDevice* node : {&lost, &healthy})
            node->GetDevice()->SetDataTransferInfo(info);
        for (size_t i = 0; i < 2; ++i)
            Line(i).recorder.WithDevice([](sim::RecorderDevice& d) {
                for (int record = 0; record < 40; ++record)
                    d.StoreRecords(VoltageRecords());
            });
    }
    ~TransferFailureTest() override
    {
        zebutil::DisableLogOutput();
    }

    static CConnectionCfg& Cfg(NvDevice& node) { return *node.GetDevice()->GetConnectionCfg(); }
    static bool SetReplyTimeout(NvDevice& node, DWORD ms)
    {
        auto* conn = dynamic_cast<CKorQDevSerialConnection*>(Cfg(node).GetConnection());
        if (conn)
            conn->SetReplyTimeoutMs(ms);
        return conn != nullptr;
    }
    // The status lines that the runs' reports have left by now, once the
    // device's run has ended and its report has come over.
    std::vector<std::string> AfterRun(NvDevice& node, int ms)
    {
        EXPECT_TRUE(Cfg(node).WaitForTransferThread(ms));
        EXPECT_TRUE(ui.RunPosted(kRunMs));
        return ui.statusLines;
    }
    uint32_t Start(int mode = 0)
    {
        std::string folder;
        return master->StartDataTransfer(mode, folder);
    }
    static std::string FailureLine(const std::string& text)
    {
        return "Daten\xFC" "bertragung von Ger\xE4t Station A fehlgeschlagen: " + text;
    }
    static std::string FailureLine(uint32_t code) { return FailureLine(zebutil::GetErrText(code, zebutil::LangDefault)); }
    static bool WaitUntilSilent(sim::SimRecorder& recorder)
    {
        for (int waited = 0; !recorder.Silent(); waited += 10) {
            if (waited >= kRunMs)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }
    // The next due run of the device, as the timer service's tick starts it.
    static void NextRun(NvDevice& node) { Cfg(node).GetTimerClient()->Tick(); }
    size_t LogLinesWith(const std::string& text) const
    {
        std::istringstream log(plat::testing::TempDir::Read(tmp.File("zeb.log")));
        size_t count = 0;
        for (std::string line; std::getline(log, line);)
            count += line.find(text) != std::string::npos;
        return count;
    }

    NvDevice& lost;
    NvDevice& healthy;
};

}  // namespace

// The disk takes only part of one device's values: its run fails as a lost
// recorder's does, in the system's words, the recorder keeps what it had,
// the other device goes on, and with room again the next run stores the rest.
TEST_F(TransferFailureTest, FullDiskFailsTheRunAndTheRecorderKeepsTheValues)
{
    constexpr int kValues = 900;  // 16,200 bytes in DATA.kqv
    Line(0).recorder.WithDevice([](sim::RecorderDevice& d) {
        d.ClearMemory();
        d.StoreRecords(NumberedRecords(1, kValues));
    });
    MakeProjectFolder();
    const std::string data = nvproject::DataFilePath(ProjectFolder() + "/DATA1", lost.GetId());
    const std::string failure = FailureLine(std::system_category().message(EFBIG));
    {
        const plat::testing::FileSizeLimit small(8192);
        ASSERT_TRUE(small.IsSet());
        ASSERT_EQ(Start(1), 0u);
        ASSERT_TRUE(Cfg(healthy).WaitForTransferThread(kRunMs));
        EXPECT_EQ(AfterRun(lost, kRunMs), std::vector<std::string>{failure});
    }
    EXPECT_EQ(lost.GetDevice()->GetTransferResult(), kMeasDataFileError);
    EXPECT_EQ(LogLinesWith(failure), 1u);
    EXPECT_EQ(Line(0).recorder.StoredRecords(), size_t(kValues)) << "the fetch was not completed";
    const std::vector<int> first = StoredNumbers(data);
    EXPECT_EQ(first, Numbers(1, 8192 / 18));
    EXPECT_EQ(healthy.GetDevice()->GetTransferResult(), 0u);
    EXPECT_EQ(Line(1).recorder.StoredRecords(), 0u);
    EXPECT_TRUE(master->IsTransferRunning());

    NextRun(lost);
    EXPECT_EQ(AfterRun(lost, kRunMs), (std::vector<std::string>{failure, ""}));
    EXPECT_EQ(lost.GetDevice()->GetTransferResult(), 0u);
    EXPECT_EQ(Line(0).recorder.StoredRecords(), 0u);
    EXPECT_EQ(master->StopDataTransfer(), 0u);
    EXPECT_EQ(StoredNumbers(data), Numbers(1, kValues)) << "each value once";
}

TEST_F(TransferFailureTest, SilentRecorderIsShownAndClearedWhenItDeliversAgain)
{
    Line(0).recorder.SetFaults({.blocksBeforeSilence = 1});
    ASSERT_TRUE(SetReplyTimeout(lost, kShortReplyTimeoutMs));
    ASSERT_EQ(Start(), 0u);
    ASSERT_TRUE(Cfg(healthy).WaitForTransferThread(kRunMs));
    const std::string failure = FailureLine(comm::kReplyTimeout);

    EXPECT_EQ(AfterRun(lost, kRunMs), std::vector<std::string>{failure});
    EXPECT_EQ(LogLinesWith(failure), 1u);
    // The other device has fetched its whole file and is not named.
    EXPECT_EQ(healthy.GetDevice()->GetTransferResult(), 0u);
    EXPECT_EQ(Line(1).recorder.StoredRecords(), 0u);
    EXPECT_TRUE(master->IsTransferRunning());

    // It answers again: the next run fetches its file and the line goes.
    Line(0).recorder.SetFaults({});
    ASSERT_TRUE(SetReplyTimeout(lost, korqdev::kTelegramTimeoutMs));
    NextRun(lost);
    EXPECT_EQ(AfterRun(lost, kRunMs), (std::vector<std::string>{failure, ""}));
    EXPECT_EQ(lost.GetDevice()->GetTransferResult(), 0u);
    EXPECT_EQ(Line(0).recorder.StoredRecords(), 0u);
    EXPECT_EQ(master->StopDataTransfer(), 0u);
    EXPECT_EQ(LogLinesWith(failure), 1u);
}

// The recorder dies mid-file: every run after it fails and says so again.
TEST_F(TransferFailureTest, DeadRecorderIsShownAgainForEachFailedRun)
{
    Line(0).recorder.SetFaults({.blocksBeforeSilence = 1});
    ASSERT_EQ(Start(), 0u);
    ASSERT_TRUE(WaitUntilSilent(Line(0).recorder));
    Line(0).recorder.Stop();
    Line(0).pty.CloseMaster();

    const std::vector<std::string> first = AfterRun(lost, kRunMs);
    const uint32_t code = lost.GetDevice()->GetTransferResult();
    ASSERT_NE(code, 0u);
    EXPECT_EQ(first, std::vector<std::string>{FailureLine(code)});
    NextRun(lost);
    const std::vector<std::string> second = AfterRun(lost, kRunMs);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[1], FailureLine(lost.GetDevice()->GetTransferResult()));
    EXPECT_EQ(LogLinesWith("Ger\xE4t Station A fehlgeschlagen"), 2u);
    EXPECT_EQ(LogLinesWith("Station B"), 0u);

    EXPECT_EQ(master->StopDataTransfer(), 0u);
    EXPECT_EQ(ui.statusLines.back(), "") << "a stop clears the line";
}

}  // namespace cmdtest
