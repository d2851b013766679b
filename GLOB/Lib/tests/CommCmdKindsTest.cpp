/*
 * Runs the command interface of several connection kinds and checks which commands are accepted,
 * what reaches the far end and how the port is left. A device object hands the proxy its
 * connection: one only counts what is asked of it, another passes on a real configuration. The
 * fixtures put a simulated recorder or modem behind a pseudo-terminal mapped to a COM number, so a
 * command travels from the proxy through configuration and port to the simulator, whose record the
 * tests then read.
 */
#include "CommandSets.h"
#include "ConnCfgFixture.h"
#include "DeviceLink.h"
#include "FakeDevice.h"
#include "PBLink.h"
#include "MemBytes.h"

#include "COMM/connections/AutoMode.h"
#include "COMM/core/CommResults.h"
#include "COMM/ports/Port.h"
#include "COMM/tapi/ModemWaits.h"
#include "Lib/commands/CongreteCommCmdInterface.h"
#include "Lib/commands/ModemCommCmdInterface.h"
#include "Lib/commands/PBCommCmdInterface.h"
#include "Lib/commands/SerialCommCmdInterface.h"
#include "Lib/conncfg/ModemConnectionCfg.h"
#include "Lib/conncfg/SerialConnectionCfg.h"
#include "Lib/connection/DeviceResults.h"
#include "Lib/connection/KorQAutoMode.h"
#include "Lib/connection/KorQDevPBConnection.h"
#include "PLATFORM/sync/Event.h"
#include "PLATFORM/sync/Thread.h"
#include "PLATFORM/testing/FdIo.h"
#include "PLATFORM/testing/PtyPair.h"
#include "SIM/modem/ModemOnPty.h"
#include "SIM/recorder/SimTelegram.h"
#include "WVS/memory/GlbMem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>

using namespace korqdev;

namespace {

using devtest::MemBytes;

using devtest::Join;
using devtest::Range;

// A device without connection that counts what a command asks of it: a
// command that runs asks for something, one refused at once asks nothing.
class TouchedDevice : public devtest::FakeDevice {
public:
    TouchedDevice() : FakeDevice(nullptr) {}
    CKorQDevConnection* GetConnection() override { return ++touched, nullptr; }
    CConnectionCfg* GetConnectionCfg() override { return ++touched, nullptr; }
    std::string GetPassword() override { return ++touched, std::string(); }
    uint32_t MakeASCIIParams(CFile&) override { return ++touched, kNotSupported; }
    uint32_t MakeCommParams(CFile&) override { return ++touched, kNotSupported; }

    // Public because the test sets it back to 0 before each command; otherwise one command's calls
    // would count for the next.
    int touched = 0;
};

// A device whose connection is that of a real configuration.
class CfgDevice : public devtest::FakeDevice {
public:
    explicit CfgDevice(CConnectionCfg* cfg) : FakeDevice(nullptr), m_cfg(cfg) {}
    CKorQDevConnection* GetConnection() override { return m_cfg->GetConnection(); }
    CConnectionCfg* GetConnectionCfg() override { return m_cfg; }
    void FollowSentCommParams() override { m_cfg->FollowBaudrate(GetBaudrate()); }

private:
    CConnectionCfg* m_cfg;
};

}  // namespace

// The proxy over each kind and the values 0-22 and 999-1002 (not silent, so
// the time commands do not end before they start): what it offers, and
// whether the command runs or is answered 0x4000A without touching anything.
TEST(CommCmdKinds, ProxyOffersAndRunsTheCommandsOfItsKind)
{
    plat::SetGuiThread();
    for (const devtest::KindCommands& c : devtest::CommandsOfEachKind()) {
        TouchedDevice device;
        CCongreteCommCmdInterface proxy(&device, c.kind);
        EXPECT_EQ(proxy.GetInterfaceType(), c.kind == 6 ? CommCmdInterfaceNone : c.kind);
        EXPECT_EQ(proxy.Open(true), kNotSupported);
        EXPECT_EQ(proxy.Close(true), kNotSupported);
        EXPECT_EQ(device.touched, 0);
        // The ranges reach one value past each block of commands: 0 and 22 lie around 1-21, 999
        // and 1002 around 1000 and 1001.
        for (const uint32_t value : Join({Range(0, 22), Range(999, 1002)})) {
            // Offering and running are checked apart because they can differ: for fixed serial, 6
            // is not offered yet runs; for Profibus, 18 is offered yet does not run.
            EXPECT_EQ(proxy.CanExecuteCommand(CommCmdTp(value)), c.carried.count(value) == 1) << c.kind << " " << value;
            device.touched = 0;
            const uint32_t result = proxy.ExecuteCommand(CommCmdTp(value), false, nullptr);
            // Either sign is enough. A command that ran can still end in kNotSupported, since the
            // device gives it no connection, so the result alone would not tell it from a refused
            // one.
            const bool ran = device.touched > 0 || result != kNotSupported;
            EXPECT_EQ(ran, c.run.count(value) == 1) << c.kind << " " << value;
        }
    }
}

namespace {

// A serial configuration whose COM 3 is a pseudo-terminal with the recorder at address 3.
class SerialKind : public cfgtest::ConnCfgTest {
protected:
    SerialKind()
    {
        plat::SetGuiThread();
        recorder.Start(pty.Master());
        MapCom(3, pty.SlavePath());
        cfg = static_cast<CSerialConnectionCfg*>(manager->GetConnectionCfg(ConnTypeSerial));
        cfg->Settings() = {3, 9600, 0};
    }
    ~SerialKind() override
    {
        Delete(cfg);
        recorder.Stop();
    }

    plat::testing::PtyPair pty;
    sim::SimRecorder recorder{devtest::RecorderAt3()};
    CSerialConnectionCfg* cfg = nullptr;
};

}  // namespace

TEST_F(SerialKind, CommandsOpenThroughTheConfigurationAndCloseIsACommand)
{
    CfgDevice device(cfg);
    CCongreteCommCmdInterface commands(&device, CommCmdInterfaceSerial);
    ASSERT_NE(device.GetConnection(), nullptr);
    EXPECT_FALSE(cfg->GetPort()->IsOpen());
    EXPECT_EQ(commands.ExecuteCommand(cmdStartMeasuring, true, nullptr), comm::kOk);
    EXPECT_TRUE(cfg->GetPort()->IsOpen());
    EXPECT_EQ(recorder.State(), sim::MeasuringState::kRunning);
    // One command makes a whole exchange: the login, the start request, and the L1 telegram at the
    // end. The four digits after the two-character code give the length of the data: L0 with 0008
    // is followed by eight characters, M2 with 0000 by none.
    EXPECT_EQ(recorder.Requests(), (std::vector<std::string>{"L0000830571946", "M20000", "L10000"}));
    // An open port is used as it is.
    EXPECT_EQ(commands.ExecuteCommand(cmdOpen, true, nullptr), comm::kOk);
    EXPECT_EQ(commands.ExecuteCommand(cmdClose, true, nullptr), comm::kOk);
    EXPECT_FALSE(cfg->GetPort()->IsOpen());
}

// The PC takes the new rate only when the recorder has it.
TEST_F(SerialKind, BaudRateSwitchesOnlyAfterASuccessfulSettingsSend)
{
    CfgDevice device(cfg);
    CCongreteCommCmdInterface commands(&device, CommCmdInterfaceSerial);
    // A busy answer to the login makes the command fail before the rate is switched, so both the
    // 9600 and the port object must survive.
    recorder.SetFaults({.busyCommand = "L0"});
    EXPECT_NE(commands.ExecuteCommand(cmdSendCommPar, true, nullptr), comm::kOk);
    EXPECT_EQ(cfg->Settings().Baudrate, 9600);
    EXPECT_NE(cfg->GetPort(), nullptr);

    recorder.SetFaults({});
    EXPECT_EQ(commands.ExecuteCommand(cmdSendCommPar, true, nullptr), comm::kOk);
    EXPECT_EQ(recorder.ReceivedFiles()[2], "[Settings]\rBaudrate=115200\r");
    EXPECT_EQ(cfg->Settings().Baudrate, device.GetBaudrate());
    EXPECT_EQ(cfg->GetPort(), nullptr);  // released: the next open uses the new rate
    EXPECT_EQ(commands.ExecuteCommand(cmdStopMeasuring, true, nullptr), comm::kOk);
}

// Fixed serial talks to address FF; command 4 asks for the parameter file
// after the login.
TEST_F(SerialKind, FixedSerialSendsItsReceiveRequestToAddressFF)
{
    // The test plays the recorder itself from here; a running recorder would read the same master
    // end and take the telegrams.
    recorder.Stop();
    MapCom(2, pty.SlavePath());
    auto* fixed = static_cast<CFixedSerialConnectionCfg*>(manager->GetConnectionCfg(ConnTypeFixedSerial));
    fixed->Settings() = {2, 115200, 0};
    CfgDevice device(fixed);
    CCongreteCommCmdInterface commands(&device, CommCmdInterfaceFixedSerial);
    // The command waits for its answers, so it runs on its own thread while this one reads
    // requests and writes replies. The checks below are EXPECT and not ASSERT: an early return
    // would destroy a thread not yet joined and end the program.
    std::thread command([&] { commands.ExecuteCommand(cmdReceiveDevicePar, true, nullptr); });
    // The 21 bytes are the start byte, the address FF, 14 characters of request, three digits and
    // the end byte: 1 + 2 + 14 + 3 + 1.
    EXPECT_EQ(plat::testing::ReadFor(pty.Master(), 21, 5000), "\x02" "FFL0000830571946115\x03");
    plat::testing::WriteAll(pty.Master(), sim::Frame(0xFF, "l00000"));
    EXPECT_EQ(plat::testing::ReadFor(pty.Master(), 16, 5000), "\x02" "FFXS000301B157\x03");
    plat::testing::WriteAll(pty.Master(), sim::Frame(0xFF, "xE0000"));  // the end at once
    // Only the first nine bytes are compared: start byte, address and the six characters of
    // L10000. The three digits and the end byte are read but not checked.
    EXPECT_EQ(plat::testing::ReadFor(pty.Master(), 13, 5000).substr(0, 9), "\x02" "FFL10000");
    plat::testing::WriteAll(pty.Master(), sim::Frame(0xFF, "l10000"));
    // The command must be finished before the configuration it uses is deleted. The fixture
    // deletes only its own cfg, so this one is deleted here.
    command.join();
    Delete(fixed);
}

namespace {

// Two devices reached over the one modem line under the number 100.
class ModemKind : public cfgtest::ConnCfgTest {
protected:
    ModemKind()
    {
        plat::SetGuiThread();
        // The waits are shared state outside the fixture, so the destructor has to write the long
        // ones back for the tests that follow.
        comm::ModemWaitsTp& w = comm::ModemWaits();
        w.dialMs = 5000;
        w.dtrDropMs = 50;
        w.hangUpReplyMs = 300;
        w.guardMs = 400;
        modem.Modem().AddNumber("100", {sim::CallOutcome::Recorder, 0,
                                        std::make_shared<sim::SimRecorder>(devtest::RecorderAt3())});
        MapCom(cfgtest::kModemCom, modem.SlavePath());
    }
    ~ModemKind() override
    {
        for (CModemConnectionCfg* cfg : made)
            Delete(cfg);
        comm::ModemWaitsTp& w = comm::ModemWaits();
        w.dialMs = 60000;
        w.dtrDropMs = 1000;
        w.hangUpReplyMs = 1000;
        w.guardMs = 1000;
    }

    // The devices made here share line and number and differ only in the address, which lets one
    // take over the other's call. The fixture keeps ownership and deletes them at the end.
    CModemConnectionCfg* Make(int address)
    {
        auto* cfg = static_cast<CModemConnectionCfg*>(manager->GetConnectionCfg(ConnTypeModem));
        cfg->m_LineName = cfgtest::kModemLine;
        cfg->m_PhoneNr = "100";
        cfg->SetAddress(address);
        made.push_back(cfg);
        return cfg;
    }
    size_t Dials()
    {
        const std::vector<std::string> commands = modem.Modem().Commands();
        return size_t(std::count_if(commands.begin(), commands.end(),
                                    [](const std::string& c) { return c.rfind("D", 0) == 0; }));
    }

    sim::ModemOnPty modem{50};
    std::vector<CModemConnectionCfg*> made;
};

}  // namespace

TEST_F(ModemKind, ACommandDialsAndASecondDeviceTakesTheLineOver)
{
    CModemConnectionCfg* first = Make(3);
    CfgDevice firstDevice(first);
    CCongreteCommCmdInterface firstCommands(&firstDevice, CommCmdInterfaceModem);
    EXPECT_EQ(firstCommands.ExecuteCommand(cmdStartMeasuring, true, nullptr), comm::kOk);
    EXPECT_EQ(Dials(), 1u);
    EXPECT_EQ(firstCommands.ExecuteCommand(cmdStopMeasuring, true, nullptr), comm::kOk);
    EXPECT_EQ(Dials(), 1u);  // the line is this device's and whole

    CModemConnectionCfg* second = Make(4);
    CfgDevice secondDevice(second);
    CCongreteCommCmdInterface secondCommands(&secondDevice, CommCmdInterfaceModem);
    EXPECT_EQ(secondCommands.ExecuteCommand(cmdOpen, true, nullptr), comm::kOk);
    // Both configurations work on the same port: the second device became its active connection
    // without a new call, so the number of dials stays at 1.
    EXPECT_EQ(first->GetPort()->GetActiveConnection(), second->GetConnection());
    EXPECT_EQ(Dials(), 1u);
    EXPECT_EQ(secondCommands.ExecuteCommand(cmdMeasuredValues, true, nullptr), kNotSupported);
    EXPECT_EQ(secondCommands.ExecuteCommand(cmdClose, true, nullptr), comm::kOk);
    EXPECT_FALSE(first->GetPort()->IsOpen());
}

namespace {

}  // namespace

// On the bus the commands become job codes, without login telegrams.
TEST(PBKind, CommandsAreJobsWithoutLogin)
{
    plat::SetGuiThread();
    devtest::PBLink link;
    ASSERT_EQ(link.initResult, comm::kOk);
    devtest::FakeDevice device(link.conn);
    CCongreteCommCmdInterface commands(&device, CommCmdInterfaceProfibusDP);
    // The cases run in this order on one link, so the state a job leaves carries over; each start
    // is followed by a stop before the next start.
    struct Case {
        CommCmdTp command;
        std::string text;
        uint8_t firstCode;
        // Payloads with zero bytes are built with an explicit length. Without it the string would
        // end at the first zero, so the five bytes of cmdStartAtTime would shrink to one.
        std::string payload;
    } const cases[] = {
        {cmdSendDevicePar, "[NetworkParameter]\r\nType=2\r\n", 36, ""},
        {cmdReceiveDevicePar, "", 39, ""},
        {cmdSetTime, "TimeToSet:2025:03:07:14:30:15", 1, std::string("\x98\x3A\x1E\x0E\x07\x03\x19", 7)},
        {cmdStartMeasuring, "", 2, ""},
        {cmdStopMeasuring, "", 4, ""},
        {cmdStartAtTime, "TimeToStart:2000:02:01:00:30:00", 3, std::string("\x1E\x00\x01\x02\x00", 5)},
        {cmdStopMeasuring, "", 4, ""},
        {cmdStartInInterval, "TimeToStartIntervall:2000:02:01:00:30:00TimeToStopIntervall:2000:02:01:02:00:00", 6,
         std::string("\x1E\x00\x01\x02\x00\x02\x00\x00\x00", 9)},
        {cmdStopAndClear, "", 5, ""},
        {cmdRestart, "", 255, ""},
    };
    for (const Case& c : cases) {
        CGlbMem text;
        ASSERT_TRUE(text.AddTail(c.text.data(), uint32_t(c.text.size())));
        EXPECT_EQ(commands.ExecuteCommand(c.command, true, &text), comm::kOk) << c.command;
        // NewJobs gives only what came since the last call, so each case sees its own jobs. Where
        // several came, only the first is checked.
        const std::vector<sim::ProfibusJob> jobs = link.NewJobs();
        ASSERT_FALSE(jobs.empty()) << c.command;
        EXPECT_EQ(jobs[0].code, c.firstCode) << c.command;
        EXPECT_EQ(jobs[0].payload.substr(0, c.payload.size()), c.payload) << c.command;
    }
    CGlbMem status;
    EXPECT_EQ(commands.ExecuteCommand(cmdDeviceState, true, &status), 0x40000u);
    EXPECT_TRUE(MemBytes(status).empty());
    for (const uint32_t value : {11u, 12u, 13u, 18u, 19u})
        EXPECT_EQ(commands.ExecuteCommand(CommCmdTp(value), true, nullptr), kNotSupported) << value;
    EXPECT_TRUE(link.NewJobs().empty());

    // While the automatic transfer runs the connection refuses the command's job.
    auto* am = new CKorQPBAutoMode(link.conn);
    ASSERT_EQ(link.conn->ActivateAutoMode(am, true), comm::kOk);
    ASSERT_EQ(am->EnableTransfer(OptProfibusDP), comm::kOk);
    // The bus kind does run this command, as the table above shows, so the refusal comes from the
    // connection and has its own code instead of kNotSupported.
    EXPECT_EQ(commands.ExecuteCommand(cmdRestart, true, nullptr), comm::kAutoModeRunning);
    EXPECT_TRUE(link.NewJobs().empty());
    CEvent stopped(false, true);
    const DWORD stop = am->DisableTransfer(&stopped);
    ASSERT_TRUE(stop == comm::kOk || stop == comm::kStatusBusy) << stop;
    // The event and the link are locals, so the transfer must have ended before the test leaves
    // this scope.
    ASSERT_EQ(stopped.Wait(10000), WAIT_OBJECT_0);
}
