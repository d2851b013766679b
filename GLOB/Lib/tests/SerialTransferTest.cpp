#include "ConnCfgFixture.h"
#include "DeviceLink.h"

#include "COMM/core/CommResults.h"
#include "COMM/ports/Port.h"
#include "Lib/conncfg/DataTransferInfo.h"
#include "Lib/conncfg/KorQTimerClient.h"
#include "Lib/conncfg/SerialConnectionCfg.h"
#include "Lib/connection/DeviceResults.h"
#include "Lib/connection/DeviceTelegram.h"
#include "Lib/connection/KorQDevConnection.h"
#include "Lib/connection/KorQDevSerialConnection.h"
#include "Lib/dialogs/ProfiBusAdrDlg.h"
#include "PLATFORM/testing/PtyPair.h"
#include "SIM/recorder/SimRecorder.h"
#include "COMM/ports/SerialResults.h"
#include "WVS/log/Log.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <sstream>
#include <thread>

using namespace korqdev;

namespace {

// A serial configuration on COM1, which is a pseudo-terminal with the
// simulated recorder at address 3 on its other end.
class SerialCfg : public cfgtest::ConnCfgTest {
protected:
    explicit SerialCfg(sim::RecorderFaults faults = {}) : recorder(devtest::RecorderAt3(), faults)
    {
        recorder.Start(pty.Master());
        MapCom(1, pty.SlavePath());
        cfg = MakeSerial(3);
    }
    ~SerialCfg() override
    {
        if (cfg)
            Delete(cfg);
        recorder.Stop();
    }

    CSerialConnectionCfg* MakeSerial(int address)
    {
        auto* made = static_cast<CSerialConnectionCfg*>(manager->GetConnectionCfg(ConnTypeSerial));
        made->Settings() = {1, 115200, 0};
        made->SetAddress(address);
        return made;
    }
    // The recorder measures and has stored that many minutes.
    void Records(int minutes)
    {
        ASSERT_EQ(cfg->Open(), comm::kOk);
        ASSERT_EQ(cfg->GetConnection()->StartMeasuring(nullptr, nullptr), comm::kOk);
        recorder.Record(minutes);
        StatusLines();
    }
    DataTransferInfo Due(int hour, int minute, int interval = 15)
    {
        DataTransferInfo info;
        info.Start = COleDateTime(2026, 6, 1, hour, minute, 0);
        info.Interval = interval;
        return info;
    }

    plat::testing::PtyPair pty;
    sim::SimRecorder recorder;
    CSerialConnectionCfg* cfg = nullptr;
    cfgtest::FakeDevice device;
};

class SlowSerialCfg : public SerialCfg {
protected:
    SlowSerialCfg() : SerialCfg({.answerDelayMs = 300}) { CConnectionCfg::SetStopWaitMs(100); }
    ~SlowSerialCfg() override { CConnectionCfg::SetStopWaitMs(10000); }
};

// The recorder dies after two blocks of a file.
class DyingRecorderCfg : public SerialCfg {
protected:
    DyingRecorderCfg() : SerialCfg({.blocksBeforeSilence = 2})
    {
        zebutil::EnableLogOutput(zebutil::kLogClassError, File("zeb.log").c_str());
    }
    ~DyingRecorderCfg() override { zebutil::DisableLogOutput(); }

    size_t LogLinesWith(const std::string& text) const
    {
        std::istringstream log(plat::testing::TempDir::Read(File("zeb.log")));
        size_t count = 0;
        for (std::string line; std::getline(log, line);)
            count += line.find(text) != std::string::npos;
        return count;
    }
};

// How many descriptors this process holds on that device (also once the
// device is gone and its name shows as deleted).
size_t DescriptorsOn(const std::string& device)
{
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        count += !error && (target == device || target == device + " (deleted)");
    }
    return count;
}

constexpr int kSerialWaitMs = 20000;
// Each of the three tries waits this long for the silent recorder.
constexpr DWORD kShortReplyTimeoutMs = 1000;

}  // namespace

TEST_F(SerialCfg, TwoDevicesShareOneLineAndTheLastCloses)
{
    CSerialConnectionCfg* second = MakeSerial(4);
    ASSERT_NE(cfg->GetConnection(), nullptr);
    ASSERT_NE(second->GetConnection(), nullptr);
    EXPECT_EQ(cfg->GetPort(), second->GetPort());

    EXPECT_EQ(cfg->Open(), comm::kOk);
    EXPECT_EQ(second->Open(), comm::kOk);
    EXPECT_EQ(cfg->Close(), comm::kOk);
    EXPECT_TRUE(second->GetPort()->IsOpen());  // the other device is still active
    EXPECT_EQ(second->Close(), comm::kOk);
    EXPECT_FALSE(second->GetPort()->IsOpen());
    EXPECT_EQ(StatusLines(), (std::vector<std::string>{"Verbindung zum Ger\xE4t COM 1 / 3 aufgebaut.",
                                                       "Verbindung zum Ger\xE4t COM 1 / 4 aufgebaut.",
                                                       "Verbindung zum Ger\xE4t COM 1 / 4 abgebaut."}));
    Delete(second);
    // The first device still holds the port.
    EXPECT_EQ(cfg->Open(), comm::kOk);
}

TEST_F(SerialCfg, FixedSerialTalksAt9600ToAddress255)
{
    cfg->Settings().Baudrate = 9600;
    auto* fixed = static_cast<CFixedSerialConnectionCfg*>(manager->GetConnectionCfg(ConnTypeFixedSerial));
    fixed->Settings() = {1, 19200, 0};
    CKorQDevConnection* conn = fixed->GetConnection();
    ASSERT_NE(conn, nullptr);
    EXPECT_EQ(conn->DeviceAddress(), 255);
    // The same line at 9600 baud is the same port.
    ASSERT_NE(cfg->GetConnection(), nullptr);
    EXPECT_EQ(cfg->GetPort(), fixed->GetPort());
    EXPECT_EQ(fixed->Open(), comm::kOk);
    EXPECT_TRUE(fixed->GetPort()->IsOpen());
    EXPECT_EQ(fixed->Close(), comm::kOk);
    EXPECT_FALSE(fixed->GetPort()->IsOpen());
    EXPECT_TRUE(StatusLines().empty());
    EXPECT_EQ(fixed->Settings().Baudrate, 19200);
    Delete(fixed);
}

TEST_F(SerialCfg, FailedOpenAndCloseSayWhichDevice)
{
    MapCom(2, dir.Path() + "/no-such-tty");
    CSerialConnectionCfg* absent = MakeSerial(5);
    absent->Settings().PortNr = 2;
    EXPECT_NE(absent->Open(), comm::kOk);
    EXPECT_NE(absent->Close(), comm::kOk);
    const std::vector<std::string> lines = StatusLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Fehler beim \xD6" "ffnen der Verbindung zum Ger\xE4t COM 2 / 5.");
    EXPECT_EQ(lines[1], "Fehler beim Schlie\xDF" "en der Verbindung zum Ger\xE4t COM 2 / 5.");
    EXPECT_FALSE(lines[2].empty());  // the error's text
    Delete(absent);
}

TEST_F(SerialCfg, PortThatCannotBeMadeFailsOpenAndTransfer)
{
    cfg->Settings().Baudrate = 0;
    EXPECT_EQ(cfg->GetConnection(), nullptr);
    EXPECT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(cfg->Open(), kNotSupported);
    EXPECT_EQ(StatusLines(), std::vector<std::string>{"Fehler beim \xD6" "ffnen der Verbindung zum Ger\xE4t COM 1 / 3."});

    DataTransferInfo info = Due(11, 0);
    EXPECT_EQ(cfg->StartAutoTransfer(&device, info), comm::kOk);
    ASSERT_TRUE(cfg->WaitForTransferThread(kSerialWaitMs));
    EXPECT_EQ(cfg->LastTransferResult(), kNotSupported);
    EXPECT_EQ(device.logins, 0);
    EXPECT_EQ(cfg->StopAutoTransfer(), comm::kOk);
}

TEST_F(SerialCfg, DueTransferDeliversAtTheFirstTickAndStopUnregisters)
{
    Records(10);
    cfgtest::ValueReceiver receiver(cfg->GetConnection());
    DataTransferInfo info = Due(11, 30);
    ASSERT_EQ(cfg->StartAutoTransfer(&device, info), comm::kOk);
    EXPECT_TRUE(receiver.WaitForValues(20, kSerialWaitMs));
    ASSERT_TRUE(cfg->WaitForTransferThread(kSerialWaitMs));
    EXPECT_EQ(cfg->LastTransferResult(), comm::kOk);
    EXPECT_EQ(device.logins, 1);
    ASSERT_NE(cfg->GetTimerClient(), nullptr);
    EXPECT_EQ(cfg->GetTimerClient()->GetDueTime(), COleDateTime(2026, 6, 1, 12, 15, 0));
    EXPECT_EQ(timer->Period(), 20000u);
    EXPECT_EQ(StatusLines(), (std::vector<std::string>{"Daten\xFC" "bertragung f\xFCr Ger\xE4t COM 1 / 3 starten.",
                                                       "Verbindung zum Ger\xE4t COM 1 / 3 aufgebaut."}));

    EXPECT_EQ(cfg->StopAutoTransfer(), comm::kOk);
    EXPECT_EQ(cfg->GetTimerClient(), nullptr);
    EXPECT_FALSE(cfg->GetPort()->IsOpen());
    EXPECT_EQ(StatusLines(), std::vector<std::string>{"Verbindung zum Ger\xE4t COM 1 / 3 abgebaut."});
}

TEST_F(SerialCfg, FutureDueTimeWaitsForItsTick)
{
    Records(5);
    cfgtest::ValueReceiver receiver(cfg->GetConnection());
    DataTransferInfo info = Due(12, 30, 60);
    ASSERT_EQ(cfg->StartAutoTransfer(&device, info), comm::kOk);
    ASSERT_TRUE(timer->Fire());
    SetNow(2026, 6, 1, 12, 29);
    ASSERT_TRUE(timer->Fire());
    EXPECT_EQ(device.logins, 0);
    EXPECT_EQ(cfg->GetTimerClient()->GetDueTime(), COleDateTime(2026, 6, 1, 12, 30, 0));

    SetNow(2026, 6, 1, 12, 31);
    ASSERT_TRUE(timer->Fire());
    EXPECT_TRUE(receiver.WaitForValues(10, kSerialWaitMs));
    ASSERT_TRUE(cfg->WaitForTransferThread(kSerialWaitMs));
    EXPECT_EQ(device.logins, 1);
    // The next due time counts from the tick.
    EXPECT_EQ(cfg->GetTimerClient()->GetDueTime(), COleDateTime(2026, 6, 1, 13, 31, 0));
    EXPECT_EQ(cfg->StopAutoTransfer(), comm::kOk);
}

TEST_F(SerialCfg, FailedOpenIsRetriedAtEveryTickUntilItOpens)
{
    MapCom(2, dir.Path() + "/no-such-tty");
    cfg->Settings().PortNr = 2;
    DataTransferInfo info = Due(11, 0);
    ASSERT_EQ(cfg->StartAutoTransfer(&device, info), comm::kOk);
    ASSERT_TRUE(cfg->WaitForTransferThread(kSerialWaitMs));
    const DWORD failure = cfg->LastTransferResult();
    EXPECT_NE(failure, comm::kOk);
    // The first run's start found the result before it: 0, so the time moved on.
    EXPECT_EQ(cfg->GetTimerClient()->GetDueTime(), COleDateTime(2026, 6, 1, 12, 15, 0));

    SetNow(2026, 6, 1, 12, 20);
    ASSERT_TRUE(timer->Fire());
    ASSERT_TRUE(cfg->WaitForTransferThread(kSerialWaitMs));
    EXPECT_EQ(cfg->GetTimerClient()->GetDueTime(), COleDateTime(2026, 6, 1, 12, 15, 0));
    recorder.Record(1);
    ASSERT_TRUE(timer->Fire());
    ASSERT_TRUE(cfg->WaitForTransferThread(kSerialWaitMs));
    EXPECT_EQ(cfg->GetTimerClient()->GetDueTime(), COleDateTime(2026, 6, 1, 12, 15, 0));
    EXPECT_EQ(device.logins, 0);
    EXPECT_EQ(cfg->StopAutoTransfer(), comm::kOk);
}

// A stop cancels the job that waits for the slow recorder's answer: it ends
// the run at the first try, within the stop's short wait.
TEST_F(SlowSerialCfg, TickDuringARunStartsNothingAndAStopCancelsItsJob)
{
    Records(100);
    cfgtest::ValueReceiver receiver(cfg->GetConnection());
    DataTransferInfo info = Due(11, 0);
    ASSERT_EQ(cfg->StartAutoTransfer(&device, info), comm::kOk);
    ASSERT_TRUE(receiver.WaitForValues(1, kSerialWaitMs));  // the job runs, block by block
    EXPECT_TRUE(cfg->TransferRunning());
    SetNow(2026, 6, 1, 12, 20);
    ASSERT_TRUE(timer->Fire());  // the run goes on; the previous result was 0
    EXPECT_EQ(cfg->GetTimerClient()->GetDueTime(), COleDateTime(2026, 6, 1, 12, 35, 0));

    CConnectionCfg::SetStopWaitMs(kSerialWaitMs);
    EXPECT_EQ(cfg->StopAutoTransfer(), comm::kOk);
    EXPECT_EQ(cfg->GetTimerClient(), nullptr);
    EXPECT_EQ(device.logins, 1);
    // A stop asked for ends the run as it should: no failure.
    EXPECT_EQ(cfg->LastTransferResult(), comm::kOk);
    EXPECT_EQ(device.TransferEnds(), std::vector<uint32_t>{comm::kOk});
}

// The failure reaches the last result, the device and the log once; the next
// tick tries again, and once the recorder answers the whole file comes and
// the due time moves on again.
TEST_F(DyingRecorderCfg, RecorderLostMidFileFailsTheRunUntilItAnswersAgain)
{
    Records(100);  // 200 records, 18 to a block
    cfgtest::ValueReceiver receiver(cfg->GetConnection());
    auto* conn = dynamic_cast<CKorQDevSerialConnection*>(cfg->GetConnection());
    ASSERT_NE(conn, nullptr);
    conn->SetReplyTimeoutMs(kShortReplyTimeoutMs);
    DataTransferInfo info = Due(11, 0);
    ASSERT_EQ(cfg->StartAutoTransfer(&device, info), comm::kOk);
    ASSERT_TRUE(cfg->WaitForTransferThread(kSerialWaitMs));
    EXPECT_EQ(cfg->LastTransferResult(), comm::kReplyTimeout);
    EXPECT_EQ(device.TransferEnds(), std::vector<uint32_t>{comm::kReplyTimeout});
    EXPECT_EQ(receiver.Values(), 36u);
    EXPECT_EQ(LogLinesWith("D\xDC COM 1 / 3 abgebrochen, Fehler: "), 1u);
    EXPECT_EQ(cfg->GetTimerClient()->GetDueTime(), COleDateTime(2026, 6, 1, 12, 15, 0));

    recorder.SetFaults({});
    conn->SetReplyTimeoutMs(korqdev::kTelegramTimeoutMs);
    SetNow(2026, 6, 1, 12, 16);
    ASSERT_TRUE(timer->Fire());
    ASSERT_TRUE(cfg->WaitForTransferThread(kSerialWaitMs));
    EXPECT_EQ(cfg->LastTransferResult(), comm::kOk);
    EXPECT_EQ(device.TransferEnds(), (std::vector<uint32_t>{comm::kReplyTimeout, comm::kOk}));
    EXPECT_TRUE(receiver.WaitForValues(36 + 200, kSerialWaitMs));
    // That tick found the failure before it and kept the due time; the next finds 0.
    EXPECT_EQ(cfg->GetTimerClient()->GetDueTime(), COleDateTime(2026, 6, 1, 12, 15, 0));
    recorder.Record(1);
    ASSERT_TRUE(timer->Fire());
    ASSERT_TRUE(cfg->WaitForTransferThread(kSerialWaitMs));
    EXPECT_EQ(cfg->GetTimerClient()->GetDueTime(), COleDateTime(2026, 6, 1, 12, 31, 0));
    EXPECT_EQ(LogLinesWith("abgebrochen"), 1u);
    EXPECT_EQ(cfg->StopAutoTransfer(), comm::kOk);
}

TEST_F(SlowSerialCfg, ARunThatStartsNoJobEndsWithItsReason)
{
    Records(100);
    CEvent otherEnd(false, true);
    DWORD otherResult = 0;
    ASSERT_EQ(cfg->GetConnection()->StartBackgroundJob(&otherEnd, &otherResult), comm::kOk);
    DataTransferInfo info = Due(11, 0);
    ASSERT_EQ(cfg->StartAutoTransfer(&device, info), comm::kOk);
    ASSERT_TRUE(cfg->WaitForTransferThread(kSerialWaitMs));
    EXPECT_EQ(cfg->LastTransferResult(), kJobRunning);
    CConnectionCfg::SetStopWaitMs(kSerialWaitMs);
    EXPECT_EQ(cfg->StopAutoTransfer(), comm::kOk);
    EXPECT_EQ(otherEnd.Wait(0), WAIT_OBJECT_0);
}

TEST_F(SlowSerialCfg, DeletingAConfigurationEndsItsRunFirst)
{
    Records(100);
    cfgtest::ValueReceiver receiver(cfg->GetConnection());
    DataTransferInfo info = Due(11, 0);
    ASSERT_EQ(cfg->StartAutoTransfer(&device, info), comm::kOk);
    ASSERT_TRUE(receiver.WaitForValues(1, kSerialWaitMs));
    EXPECT_TRUE(cfg->TransferRunning());
    Delete(std::exchange(cfg, nullptr));
    timer->Fire();  // its client went with it
}

// The recorder falls silent in the middle of a run's fetch: the stop cancels
// the job that waits for its answer and ends the run at the first try, long
// before the answer's time-out.
TEST_F(DyingRecorderCfg, AStopEndsARunWhoseFetchWaitsForTheSilentRecorder)
{
    Records(100);  // 200 records, 18 to a block
    cfgtest::ValueReceiver receiver(cfg->GetConnection());
    DataTransferInfo info = Due(11, 0);
    ASSERT_EQ(cfg->StartAutoTransfer(&device, info), comm::kOk);
    ASSERT_TRUE(receiver.WaitForValues(36, kSerialWaitMs));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // inside the next block's wait
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(cfg->StopAutoTransfer(), comm::kOk);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kTelegramTimeoutMs / 4));
    EXPECT_FALSE(cfg->TransferRunning());
    EXPECT_EQ(cfg->GetTimerClient(), nullptr);
    // A stop asked for ends the run as it should: no failure.
    EXPECT_EQ(cfg->LastTransferResult(), comm::kOk);
}

// Many runs one after the other, each delivering; clean under ThreadSanitizer.
// An adapter unplugged and plugged in again: the recorder's terminal goes
// away and another one, mapped to the same COM port, takes its place. The
// run that finds the line failed opens the port's path again.
TEST_F(SerialCfg, RecorderBackOnItsPortIsPickedUpAtTheNextRun)
{
    Records(5);
    DataTransferInfo info = Due(11, 0);
    ASSERT_EQ(cfg->StartAutoTransfer(&device, info), comm::kOk);
    ASSERT_TRUE(cfg->WaitForTransferThread(kSerialWaitMs));
    ASSERT_EQ(cfg->LastTransferResult(), comm::kOk);

    const std::string gone = pty.SlavePath();
    recorder.Stop();
    pty.CloseMaster();
    SetNow(2026, 6, 1, 12, 20);
    ASSERT_TRUE(timer->Fire());
    ASSERT_TRUE(cfg->WaitForTransferThread(kSerialWaitMs));
    // The failed line, or its path gone when the port saw the hang-up first.
    const DWORD lost = cfg->LastTransferResult();
    EXPECT_TRUE(lost == comm::kSerialIoFailure || lost == comm::kSerialPortNotFound) << std::hex << lost;

    plat::testing::PtyPair replugged;
    sim::SimRecorder back(devtest::RecorderAt3());
    back.Start(replugged.Master());
    MapCom(1, replugged.SlavePath());
    SetNow(2026, 6, 1, 12, 40);  // the failed run counted as due at 12:35
    ASSERT_TRUE(timer->Fire());
    ASSERT_TRUE(cfg->WaitForTransferThread(kSerialWaitMs));
    EXPECT_EQ(cfg->LastTransferResult(), comm::kOk);
    EXPECT_FALSE(back.Requests().empty());  // the new terminal carried the run
    // Only the pairs' own slave ends remain besides the port's new line.
    EXPECT_EQ(DescriptorsOn(gone), 1u);
    EXPECT_EQ(DescriptorsOn(replugged.SlavePath()), 2u);
    EXPECT_EQ(cfg->StopAutoTransfer(), comm::kOk);
    back.Stop();
}

TEST_F(SerialCfg, RunsFollowTheTicks)
{
    Records(1);
    cfgtest::ValueReceiver receiver(cfg->GetConnection());
    DataTransferInfo info = Due(12, 0, 1);
    ASSERT_EQ(cfg->StartAutoTransfer(&device, info), comm::kOk);
    size_t expected = 2;
    for (int minute = 1; minute <= 6; ++minute) {
        ASSERT_TRUE(receiver.WaitForValues(expected, kSerialWaitMs)) << minute;
        ASSERT_TRUE(cfg->WaitForTransferThread(kSerialWaitMs));
        recorder.Record(1);
        expected += 2;
        SetNow(2026, 6, 1, 12, minute);
        ASSERT_TRUE(timer->Fire());
    }
    EXPECT_TRUE(receiver.WaitForValues(expected, kSerialWaitMs));
    EXPECT_EQ(cfg->StopAutoTransfer(), comm::kOk);
}

namespace {

// A device that reaches the recorder through its serial configuration; open
// opens the configuration, login needs no telegram here.
class ConfiguredDevice : public cfgtest::FakeDevice {
public:
    explicit ConfiguredDevice(CConnectionCfg*& cfg) : m_cfg(cfg) {}
    CKorQDevConnection* GetConnection() override { return m_cfg->GetConnection(); }
    CConnectionCfg* GetConnectionCfg() override { return m_cfg; }
    uint32_t ExecuteCommand(CommCmdTp command, bool, CGlbMem*) override
    {
        return command == cmdOpen ? m_cfg->Open() : comm::kOk;
    }

private:
    CConnectionCfg*& m_cfg;
};

}  // namespace

TEST_F(SerialCfg, NextCommandAfterANewAddressReachesTheDeviceThere)
{
    CConnectionCfg* configured = cfg;
    ConfiguredDevice device(configured);
    CProfiBusAdrDlg dlg(&device);
    dlg.m_Address = 7;
    ASSERT_EQ(dlg.SendAddress(), comm::kOk);
    EXPECT_EQ(recorder.Address(), 7);
    EXPECT_EQ(cfg->GetAddress(), 7);

    ASSERT_EQ(device.ExecuteCommand(cmdOpen, false, nullptr), comm::kOk);
    // A connection still at the old address would wait out every repetition.
    int address = 0, portAddress = 0;
    device.GetConnection()->GetInfo(address, portAddress);
    ASSERT_EQ(address, 7);
    EXPECT_EQ(device.GetConnection()->StartMeasuring(nullptr, nullptr), comm::kOk);
    EXPECT_EQ(recorder.Requests().back().substr(0, 2), "M2");
    EXPECT_EQ(boxes.Boxes().size(), 1u);  // "sent"
}
