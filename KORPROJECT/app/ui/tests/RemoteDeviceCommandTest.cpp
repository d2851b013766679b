// Remote device commands that change the device model (551 with 4, 16, 17)
// while other callers read it (512): the command talks to the recorder beside
// the program's loop, and what it changes reaches the model on the GUI
// thread at its end, where the reads run; never under a running transfer.
#include "OneDeviceApp.h"

#include "KORPROJECT/app/document/KorProjectDoc.h"
#include "KORPROJECT/app/ui/frame/MainFrame.h"
#include "KORPROJECT/project/DeviceDataFiles.h"
#include "KORPROJECT/app/ui/view/KorProjectView.h"
#include "KORPROJECT/project/NvDevice.h"
#include "KORPROJECT/project/NvMaster.h"
#include "KORPROJECT/remote/ChannelRecords.h"
#include "KORPROJECT/remote/RemoteResults.h"
#include "KORPROJECT/remote/RequestPacket.h"
#include "KORPROJECT/remote/TransferParts.h"
#include "KORPROJECT/remote/ui/tests/DBusTestSupport.h"
#include "Lib/conncfg/SerialConnectionCfg.h"
#include "Lib/device/KorDevice.h"
#include "Lib/status/KorQStatus.h"
#include "PLATFORM/profile/KeyStore.h"
#include "PLATFORM/testing/ChildProcess.h"
#include "PLATFORM/testing/TimeScale.h"

#include <QTimer>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace remotecommandtest {

// The recorder's parameter text: only the network, on which no recording records.
constexpr char kNetworkOnly[] = "[NetworkParameter]\r\nType=3\r\n";
constexpr size_t kNewDeviceChannels = 141;
constexpr int kRecorderBaudrate = 19200;
// Far beyond what the commands take on a loaded machine under a sanitizer.
constexpr int kCallersMs = 240000;
// The recorder adds a value every second; far beyond a few of its steps
// and the runs that fetch them.
constexpr int kGrowMs = 30000;
constexpr char kRecorderStepSeconds[] = "1";

QByteArray Le32(uint32_t value)
{
    QByteArray bytes(4, '\0');
    for (int k = 0; k < 4; ++k)
        bytes[k] = char(value >> (8 * k));
    return bytes;
}

QByteArray Le16(uint16_t value)
{
    return Le32(value).left(2);
}

uint32_t Le32At(const QByteArray& bytes, int at)
{
    uint32_t value = 0;
    for (int k = 3; k >= 0; --k)
        value = value << 8 | uint8_t(bytes[at + k]);
    return value;
}

struct Answer {
    int result = -1;
    QByteArray data;  // the reply's data after its head
};

class RemoteDeviceCommandTest : public apptest::OneDeviceApp {
protected:
    void SetUp() override
    {
        const std::string params = tmp.File("params.txt"), settings = tmp.File("settings.txt");
        std::ofstream(params, std::ios::binary) << kNetworkOnly;
        std::ofstream(settings, std::ios::binary) << "[Settings]\r\nBaudrate=" << kRecorderBaudrate << "\r\n";
        // It prints its terminal's path first.
        recorder = std::make_unique<plat::testing::ChildProcess>(
            plat::testing::BesideTestProgram("zeb-simrecorder"),
            std::vector<std::string>{"--pty", "--address", "3", "--live-period", kRecorderStepSeconds, "--file", "01=" + params, "--file",
                                     "02=" + settings});
        const std::string line = recorder->NextLine(10000);
        ASSERT_FALSE(line.empty());
        ASSERT_TRUE(plat::RegWriteString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Veltrax\\Zeb\\SerialPorts", "COM1", line));
        StartTheProgram({{"Connection", "2"}, {"PortNr", "1"}, {"BaudRate", "115200"}});
        std::vector<NvComponent*> nodes;
        static_cast<CKorProjectDoc&>(View().GetDocument()).GetMaster()->CollectByClass(&NvDevice::runtimeClass,
                                                                                         nodes);
        ASSERT_EQ(nodes.size(), 1u);
        node = static_cast<NvDevice*>(nodes[0]);
    }

    virtual void StartTheProgram(const Settings& connection) { StartWithDevice(connection); }

public:  // for the cases' checks
    using OneDeviceApp::Device;
    CSerialConnectionCfg& Line() { return dynamic_cast<CSerialConnectionCfg&>(*Device().GetConnectionCfg()); }
    QByteArray Channels() { return remotetest::RequestPart(512, Le32(node->GetId())); }
    QByteArray Command(CommCmdTp command)
    {
        return remotetest::RequestPart(551, Le32(node->GetId()) + Le32(command) + Le32(0));
    }
    // One request from a caller of its own, answered while this thread serves the program.
    Answer Call(const QByteArray& part)
    {
        const QDBusMessage reply = remotetest::CallService(caller, "ProcessRequest", {part});
        Answer answer;
        if (reply.type() != QDBusMessage::ReplyMessage) return answer;
        answer.result = reply.arguments().value(0, -1).toInt();
        answer.data = reply.arguments().value(1).toByteArray().mid(remote::ITirOLEDataTransferSrv::kPartHeadSize +
                                                                     remote::kReplyHeadSize);
        return answer;
    }

    NvMaster& Master() { return *static_cast<CKorProjectDoc&>(View().GetDocument()).GetMaster(); }
    QByteArray Request(uint16_t code, const QByteArray& rest = {})
    {
        return remotetest::RequestPart(code, Le32(node->GetId()) + rest);
    }
    // The project saved, then its transfer started as a remote caller starts it.
    void StartTransfer()
    {
        ASSERT_EQ(static_cast<CKorProjectDoc&>(View().GetDocument()).SaveAs(tmp.File("Proj.prj")), 0u);
        ASSERT_EQ(Call(remotetest::RequestPart(515)).result, 0);
        ASSERT_TRUE(Master().IsTransferRunning());
    }
    uintmax_t DataSize()
    {
        std::error_code missing;
        const uintmax_t size = std::filesystem::file_size(
            nvproject::DataFilePath(Master().GetCurrentDataFolder(), node->GetId()), missing);
        return missing ? 0 : size;
    }
    // Runs of the transfer, one after the other, until the data file has
    // grown past size.
    bool RunUntilGrownPast(uintmax_t size)
    {
        CConnectionCfg& cfg = *Device().GetConnectionCfg();
        return remotetest::PumpUntil(
            [&] {
                if (DataSize() > size) return true;
                if (!cfg.TransferRunning()) cfg.StartTransferThread();
                return false;
            },
            plat::testing::ScaledMs(kGrowMs));
    }

protected:
    QDBusConnection caller = bus.Connect("caller");
    std::unique_ptr<plat::testing::ChildProcess> recorder;
    NvDevice* node = nullptr;
};

struct ModelChange {
    const char* name;
    CommCmdTp command;
    std::function<void(RemoteDeviceCommandTest&, const Answer&)> check;
};

// Each command's change is in the model once its caller has the answer: 512
// reports the channels of the received parameters, the device has the
// recorder's communication settings, and after the send of them the line is
// made anew at the recorder's rate.
TEST_F(RemoteDeviceCommandTest, WhatACommandReceivedIsInTheModelWhenItsCallerIsAnswered)
{
    ASSERT_EQ(Call(Channels()).data.size(), qsizetype(kNewDeviceChannels * remote::kChannelRecordSize));
    ASSERT_NE(Device().GetBaudrate(), kRecorderBaudrate);
    const ModelChange changes[] = {
        {"receive the device parameters", cmdReceiveDevicePar,
         [](RemoteDeviceCommandTest& test, const Answer& answer) {
             EXPECT_TRUE(answer.data.mid(12).contains(kNetworkOnly)) << answer.data.mid(12).toStdString();
             const Answer channels = test.Call(test.Channels());
             EXPECT_EQ(channels.result, 0);
             EXPECT_EQ(channels.data.size(), 0) << "512 still shows the channels of the model before";
         }},
        {"receive the communication settings", cmdReceiveCommPar,
         [](RemoteDeviceCommandTest& test, const Answer&) {
             EXPECT_EQ(test.Device().GetBaudrate(), kRecorderBaudrate);
         }},
        {"send the communication settings", cmdSendCommPar,
         [](RemoteDeviceCommandTest& test, const Answer&) {
             EXPECT_EQ(test.Line().GetPort(), nullptr) << "the line was not released";
             EXPECT_EQ(test.Line().Settings().Baudrate, kRecorderBaudrate);
         }},
    };
    for (const ModelChange& change : changes) {
        SCOPED_TRACE(change.name);
        const Answer answer = Call(Command(change.command));
        ASSERT_EQ(answer.result, 0);
        ASSERT_GE(answer.data.size(), 12);
        EXPECT_EQ(Le32At(answer.data, 0), node->GetId());
        EXPECT_EQ(Le32At(answer.data, 4), 0u) << "the command's result";
        change.check(*this, answer);
    }
    // The next exchange opens the line anew.
    const Answer again = Call(Command(cmdReceiveDevicePar));
    ASSERT_EQ(again.result, 0);
    EXPECT_EQ(Le32At(again.data, 4), 0u);
    EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes().front().text;
}

// Commands that change the model, over and over, while four callers read
// the channels and the window reads the device and its line as a paint
// would: every call is answered, and the sanitizer builds see no race and no
// freed memory.
TEST_F(RemoteDeviceCommandTest, CommandsThatChangeTheModelRunBesideReadersOfIt)
{
    std::vector<QByteArray> commands;
    for (int round = 0; round < 10; ++round)
        for (const CommCmdTp command : {cmdReceiveDevicePar, cmdReceiveCommPar, cmdSendCommPar})
            commands.push_back(Command(command));
    const std::vector<QByteArray> reads(100, Channels());
    std::vector<std::unique_ptr<remotetest::ThreadCaller>> callers;
    callers.push_back(std::make_unique<remotetest::ThreadCaller>(bus.Connect("commands"), commands));
    for (const char* name : {"reader1", "reader2", "reader3", "reader4"})
        callers.push_back(std::make_unique<remotetest::ThreadCaller>(bus.Connect(name), reads));
    int paints = 0;
    const CPort* port = nullptr;
    QTimer paint;
    QObject::connect(&paint, &QTimer::timeout, [&] {
        port = Line().GetPort();
        paints += Device().GetBaudrate() > 0;
    });
    paint.start(1);
    const bool done = remotetest::PumpUntil(
        [&] {
            for (const auto& one : callers)
                if (!one->Done()) return false;
            return true;
        },
        kCallersMs);
    paint.stop();
    ASSERT_TRUE(done);
    EXPECT_GT(paints, 0);
    for (size_t k = 0; k < callers.size(); ++k)
        for (const auto& answer : callers[k]->Join())
            EXPECT_EQ(answer.result, 0) << "caller " << k;
    EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes().front().text;
}

struct DuringTransfer {
    const char* name;
    uint16_t code;
    QByteArray rest;  // behind the device id
    uint32_t answer;  // 0: it runs, as the user's command does meanwhile
};

// A transfer runs, then each remote command: those that would change what
// the transfer uses are refused with the cause, as the user's are greyed;
// the others run between its runs. The transfer goes on storing after each,
// and its stop answers 0.
TEST_F(RemoteDeviceCommandTest, ACommandDuringATransferLeavesItWhatItUses)
{
    const DuringTransfer commands[] = {
        {"551 receive the device parameters", 551, Le32(cmdReceiveDevicePar) + Le32(0), remote::kTransferUsesDevice},
        {"551 send the communication settings", 551, Le32(cmdSendCommPar) + Le32(0), remote::kTransferUsesDevice},
        {"551 receive the communication settings", 551, Le32(cmdReceiveCommPar) + Le32(0),
         remote::kTransferUsesDevice},
        {"514 stop measuring", 514, Le16(0), 0},
        {"513 start measuring now", 513, Le16(1) + Le32(0) + Le32(0), 0},
        {"523 restart", 523, {}, 0},
    };
    StartTransfer();
    const int baudrate = Device().GetBaudrate();
    const CPort* port = Line().GetPort();
    for (const DuringTransfer& command : commands) {
        SCOPED_TRACE(command.name);
        const uintmax_t before = DataSize();
        const Answer answer = Call(Request(command.code, command.rest));
        EXPECT_EQ(answer.result, int(command.answer));
        EXPECT_TRUE(RunUntilGrownPast(before));
        EXPECT_EQ(Call(Channels()).data.size(), qsizetype(kNewDeviceChannels * remote::kChannelRecordSize));
        EXPECT_EQ(Device().GetBaudrate(), baudrate);
        EXPECT_EQ(Line().GetPort(), port) << "the transfer's line was let go";
    }
    EXPECT_EQ(Call(remotetest::RequestPart(516)).result, 0);
    EXPECT_FALSE(Master().IsTransferRunning());
    EXPECT_FALSE(node->InUse());
    EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes().front().text;
}

// The same commands, and the user's "Datenübertragung" "Beenden".
TEST_F(RemoteDeviceCommandTest, TheUsersStopEndsATransferThatRemoteCommandsMet)
{
    StartTransfer();
    for (const CommCmdTp command : {cmdReceiveDevicePar, cmdSendCommPar, cmdReceiveCommPar})
        EXPECT_EQ(Call(Command(command)).result, int(remote::kTransferUsesDevice)) << command;
    EXPECT_TRUE(RunUntilGrownPast(DataSize()));
    app->Frame()->ExecuteCommand(CKorProjectApp::kIdStopTransfer);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Datentransfer wurde gestoppt!");
    EXPECT_FALSE(Master().IsTransferRunning());
}

struct StartOverACommand {
    const char* name;
    CommCmdTp command;
    uint16_t mode;  // of 515
};

// A remote start while a command that changes the device waits on the
// stopped recorder is refused busy in every mode, as the user's Start is
// greyed meanwhile. Once the recorder answers, the command ends and its
// device is free within seconds; a transfer then starts.
TEST_F(RemoteDeviceCommandTest, AStartWhileACommandChangesTheDeviceIsRefusedBusy)
{
    ASSERT_EQ(static_cast<CKorProjectDoc&>(View().GetDocument()).SaveAs(tmp.File("Proj.prj")), 0u);
    const StartOverACommand cases[] = {
        {"receive the device parameters, start", cmdReceiveDevicePar, 0},
        {"send the communication settings, start into a new folder", cmdSendCommPar, 1},
        {"receive the communication settings, start the devices first", cmdReceiveCommPar, 2},
    };
    int round = 0;
    for (const StartOverACommand& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(::kill(recorder->Pid(), SIGSTOP), 0);
        remotetest::ThreadCaller commander(bus.Connect("commander" + QString::number(++round)), {Command(c.command)});
        ASSERT_TRUE(remotetest::PumpUntil([&] { return node->InUse() && Device().ExchangeRunning(); }));
        EXPECT_EQ(Call(remotetest::RequestPart(515, Le16(c.mode))).result, int(remote::kDeviceExchangeRuns));
        EXPECT_FALSE(Master().IsTransferRunning());
        ASSERT_EQ(::kill(recorder->Pid(), SIGCONT), 0);
        ASSERT_TRUE(remotetest::PumpUntil([&] { return commander.Done(); }, plat::testing::ScaledMs(kGrowMs)));
        EXPECT_EQ(commander.Join().at(0).result, 0);
        EXPECT_TRUE(remotetest::PumpUntil([&] { return !node->InUse(); }, plat::testing::ScaledMs(5000)))
            << "the command's end waits";
        if (Master().IsTransferRunning()) {
            EXPECT_EQ(Call(remotetest::RequestPart(516)).result, 0);
        }
    }
    EXPECT_EQ(Line().Settings().Baudrate, Device().GetBaudrate());
    StartTransfer();
    EXPECT_EQ(Call(remotetest::RequestPart(516)).result, 0);
    EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes().front().text;
}

// 522's state byte: the measuring state plus 1.
constexpr int kStateAt = 40;
constexpr char kRunning = char(msRunning + 1);
constexpr char kStopped = char(msStopped + 1);

// A 522 answers only what the device's last exchange read: after a start
// and a stop of the recording, a 522 that meets a command on the stopped
// recorder is refused busy, not answered "running"; once the command has
// ended it reads "stopped".
TEST_F(RemoteDeviceCommandTest, AStateReadBeforeAStopOfTheRecordingIsNotAnswered)
{
    ASSERT_EQ(Call(Command(cmdStartMeasuring)).result, 0);
    const Answer running = Call(Request(522));
    ASSERT_EQ(running.result, 0);
    ASSERT_GT(running.data.size(), kStateAt);
    EXPECT_EQ(running.data[kStateAt], kRunning);
    ASSERT_EQ(Call(Request(514, Le16(0))).result, 0);

    ASSERT_EQ(::kill(recorder->Pid(), SIGSTOP), 0);
    remotetest::ThreadCaller commander(bus.Connect("commander"), {Command(cmdReceiveDevicePar)});
    ASSERT_TRUE(remotetest::PumpUntil([&] { return node->InUse() && Device().ExchangeRunning(); }));
    const Answer meanwhile = Call(Request(522));
    EXPECT_EQ(meanwhile.result, int(remote::kDeviceExchangeRuns))
        << "state " << (meanwhile.data.size() > kStateAt ? int(meanwhile.data[kStateAt]) : -1);
    ASSERT_EQ(::kill(recorder->Pid(), SIGCONT), 0);
    ASSERT_TRUE(remotetest::PumpUntil([&] { return commander.Done(); }, plat::testing::ScaledMs(kGrowMs)));
    EXPECT_EQ(commander.Join().at(0).result, 0);

    const Answer stopped = Call(Request(522));
    ASSERT_EQ(stopped.result, 0);
    ASSERT_GT(stopped.data.size(), kStateAt);
    EXPECT_EQ(stopped.data[kStateAt], kStopped);
    EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes().front().text;
}

// The program run for automation, ended by the automation end once nobody
// calls: the user cancels the question whether to save the changed
// project, and the program serves its callers on.
class RefusedAutomationEndTest : public RemoteDeviceCommandTest {
protected:
    void StartTheProgram(const Settings& connection) override
    {
        StartWithDevice(connection, [](CKorProjectApp::Options& options) {
            options.args = std::vector<std::string>{"--automation"};
            options.automationIdleMs = uint32_t(plat::testing::ScaledMs(1000));
        });
    }
};

TEST_F(RefusedAutomationEndTest, ACallerIsServedAfterTheCloseWasRefused)
{
    View().GetDocument().SetModifiedFlag(true);
    boxes.QueueAnswer(IDCANCEL);
    ASSERT_TRUE(remotetest::PumpUntil([&] { return !boxes.Boxes().empty(); }, plat::testing::ScaledMs(10000)));
    const Answer answer = Call(Command(cmdIdentification));
    EXPECT_EQ(answer.result, 0);
    ASSERT_GE(answer.data.size(), 12);
    EXPECT_EQ(Le32At(answer.data, 4), 0u) << "the command's result";
    EXPECT_FALSE(node->InUse());
}

}  // namespace remotecommandtest
