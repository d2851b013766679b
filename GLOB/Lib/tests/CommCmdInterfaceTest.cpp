/*
 * Tests the command sequences against a simulated recorder, from the call of a command down to the
 * payloads and bytes that reach the line. Most tests run a command through an interface whose open
 * and close just count, then compare the requests the recorder saw, the result code and the text
 * appended to the caller's buffer. Dialogs and message boxes are answered by scripted views. The
 * later tests use the connection directly to show that late, lost or cancelled answers do not
 * disturb the exchanges that follow.
 */
#include "DeviceLink.h"
#include "DialogScopes.h"
#include "FakeDevice.h"
#include "MemBytes.h"

#include "COMM/core/CommResults.h"
#include "COMM/jobs/CommRes.h"
#include "COMM/ports/SysSerialPort.h"
#include "Lib/commands/CommCmdInterface.h"
#include "Lib/commands/ParameterTexts.h"
#include "Lib/connection/DeviceResults.h"
#include "Lib/connection/DeviceTelegram.h"
#include "Lib/dialogs/SendTimeDlg.h"
#include "Lib/dialogs/StartEndTimeDlg.h"
#include "Lib/dialogs/StartTimeDlg.h"
#include "Lib/status/DeviceStateDlg.h"
#include "PLATFORM/dialogs/WaitCursor.h"
#include "PLATFORM/sync/Thread.h"
#include "PLATFORM/testing/FdIo.h"
#include "PLATFORM/testing/MessageBoxRecorder.h"
#include "PLATFORM/testing/PtyPair.h"
#include "SIM/recorder/SimTelegram.h"
#include "WVS/memory/GlbMem.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

using namespace korqdev;
using devtest::DeviceLink;
using devtest::FakeDevice;
using devtest::Local;
using devtest::ScopedView;

namespace {

using devtest::MemBytes;
using devtest::FillMem;

// The base's sequences with an open that only counts: the port is open already.
class CountingInterface : public CCommCmdInterface {
public:
    using CCommCmdInterface::CCommCmdInterface;
    // The range test relies on the order of the command values; ExecuteCommand below does not ask
    // it, so unsupported values reach RunCommand.
    bool CanExecuteCommand(CommCmdTp command) override { return command >= cmdOpen && command <= cmdRestart; }
    uint32_t ExecuteCommand(CommCmdTp command, bool silent, CGlbMem* text) override
    {
        return RunCommand(command, silent, text);
    }
    CommCmdInterfaceTp GetInterfaceType() override { return CommCmdInterfaceSerial; }
    // Counts the call even when it then fails with the result a test has set.
    uint32_t Open(bool) override { return ++opened, openResult; }
    uint32_t Close(bool) override { return ++closed, comm::kOk; }

    int opened = 0;
    int closed = 0;
    uint32_t openResult = comm::kOk;
};

// A text as it travels: the transfer sends CR LF as CR.
std::string CrOnly(std::string text)
{
    // Each pass removes one LF, so the loop ends; "a\r\nb" becomes "a\rb".
    for (size_t at; (at = text.find("\r\n")) != std::string::npos;)
        text.erase(at + 1, 1);
    return text;
}

// The recorder serves its parameter text with CR line ends.
const char kRecorderParams[] = "[NetworkParameter]\rType=3\rFrequency=60\r";
const char kRecorderSettings[] = "[Settings]\rBaudrate=9600\r";
// A payload is a two-character command, a four-digit data length and the data: here L0, 0008 and
// the default password in eight characters.
const char kLogin[] = "L0000830571946";
const char kLogout[] = "L10000";

sim::RecorderConfig ServingRecorder()
{
    sim::RecorderConfig config = devtest::RecorderAt3();
    config.files[1] = kRecorderParams;
    config.files[2] = kRecorderSettings;
    return config;
}

class Commands : public DeviceLink {
protected:
    // Makes the thread that builds the fixture the user interface thread, without which the dialog
    // tests would be refused.
    Commands() : DeviceLink(ServingRecorder()) { plat::SetGuiThread(); }

    // The payloads between the login and the logout of one command.
    std::vector<std::string> Inner()
    {
        std::vector<std::string> sent = NewRequests();
        EXPECT_GE(sent.size(), 2u);
        // The expectation above does not end the function, and front() on an empty list would be
        // undefined.
        if (sent.size() < 2)
            return {};
        EXPECT_EQ(sent.front(), kLogin);
        EXPECT_EQ(sent.back(), kLogout);
        return {sent.begin() + 1, sent.end() - 1};
    }

    // One telegram exchange on the device connection; its result, and the answer in answer.
    DWORD Exchange(const std::string& payload, DWORD timeoutMs, std::string& answer)
    {
        CGlbMem request;
        FillMem(request, payload);
        CommResTp res;
        // Goes past the command sequences, so no login or logout surrounds the telegram.
        const DWORD result = conn->ExchangeTelegram(&request, &res, timeoutMs);
        answer = MemBytes(res.m_Reply);
        return result;
    }

    // The order of these two members matters: commands is given the address of device, and device
    // needs the connection the base has set up.
    FakeDevice device{conn};
    CountingInterface commands{&device};
};

}  // namespace

TEST_F(Commands, PlainCommandsRunBetweenLoginAndLogout)
{
    struct Case {
        CommCmdTp command;
        std::vector<std::string> payloads;
        sim::MeasuringState state;
    } const cases[] = {
        {cmdStartMeasuring, {"M20000"}, sim::MeasuringState::kRunning},
        {cmdStopMeasuring, {"M40000"}, sim::MeasuringState::kStopped},
        {cmdStartMeasuring, {"M20000"}, sim::MeasuringState::kRunning},
        {cmdStopAndClear, {"M40000", "M50000"}, sim::MeasuringState::kStopped},
        {cmdRestart, {"R00000"}, sim::MeasuringState::kNotStarted},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(commands.ExecuteCommand(c.command, true, nullptr), comm::kOk) << c.command;
        EXPECT_EQ(Inner(), c.payloads) << c.command;
        EXPECT_EQ(recorder.State(), c.state) << c.command;
        EXPECT_FALSE(recorder.LoggedIn()) << c.command;
    }
    // One open for each of the five cases.
    EXPECT_EQ(commands.opened, 5);
    EXPECT_EQ(commands.closed, 0);  // a command leaves the connection open
    // Login and logout alone open nothing.
    EXPECT_EQ(commands.ExecuteCommand(cmdLogin, true, nullptr), comm::kOk);
    EXPECT_TRUE(recorder.LoggedIn());
    EXPECT_EQ(commands.ExecuteCommand(cmdLogout, true, nullptr), comm::kOk);
    EXPECT_EQ(NewRequests(), (std::vector<std::string>{kLogin, kLogout}));
    EXPECT_EQ(commands.opened, 5);
    EXPECT_EQ(commands.ExecuteCommand(cmdClose, true, nullptr), comm::kOk);
    EXPECT_EQ(commands.closed, 1);
    // These values lie outside the known commands; they must be refused without any telegram.
    for (const uint32_t value : {0u, 22u, 999u, 1000u, 1001u, 1002u})
        EXPECT_EQ(commands.ExecuteCommand(CommCmdTp(value), true, nullptr), kNotSupported) << value;
    EXPECT_TRUE(NewRequests().empty());
}

TEST_F(Commands, AFailedOpenOrLoginEndsTheCommand)
{
    // The code of a failed open comes back unchanged, and no login is tried.
    commands.openResult = 0x30008;
    EXPECT_EQ(commands.ExecuteCommand(cmdStartMeasuring, true, nullptr), 0x30008u);
    EXPECT_TRUE(NewRequests().empty());
    commands.openResult = comm::kOk;
    recorder.SetFaults({.busyCommand = "L0"});
    EXPECT_EQ(commands.ExecuteCommand(cmdStartMeasuring, true, nullptr), comm::kDeviceBusy);
    // The login may be repeated while the recorder is busy, so each request is checked instead of
    // their number.
    for (const std::string& payload : NewRequests())
        EXPECT_EQ(payload, kLogin);  // no command, no logout
    EXPECT_EQ(recorder.State(), sim::MeasuringState::kNotStarted);
}

TEST_F(Commands, LoginSendsThePasswordInEightCharacters)
{
    // A short password is filled up with blanks and a long one cut after the eighth character, so
    // the length field is 0008 even for an empty one.
    const std::pair<std::string, std::string> cases[] = {
        {"abc", "L00008abc     "}, {"12345678901", "L0000812345678"}, {"", "L00008        "}};
    for (const auto& [password, payload] : cases) {
        device.password = password;
        EXPECT_EQ(commands.Login(true), comm::kOk);
        EXPECT_EQ(NewRequests(), std::vector<std::string>{payload});
    }
}

TEST_F(Commands, LoginShowsTheWaitCursor)
{
    std::vector<bool> shown;
    const plat::WaitCursorHandler before = plat::SetWaitCursorHandler([&](bool on) { shown.push_back(on); });
    EXPECT_EQ(commands.Login(true), comm::kOk);
    // The handler refers to a local vector, so the former one is put back before the test ends.
    plat::SetWaitCursorHandler(before);
    // The cursor is switched on once and off again once the login is through.
    EXPECT_EQ(shown, (std::vector<bool>{true, false}));
}

TEST(CommandBytes, LoginAndLogoutAtAddress3WithTheDefaultPassword)
{
    // The test plays the recorder at the master end of a pseudo terminal, so it sees the exact
    // bytes the port writes.
    plat::testing::PtyPair pty;
    CSysSerialPort port;
    ASSERT_EQ(port.Init(("PortID=" + pty.SlavePath() + ",Baudrate=115200").c_str()), comm::kOk);
    ASSERT_EQ(port.Open(nullptr), comm::kOk);
    auto* conn = new CKorQDevSerialConnection();
    ASSERT_EQ(conn->Init(&port, 97, 3, -1), comm::kOk);
    port.AddConn(conn);
    FakeDevice device(conn);
    CountingInterface commands(&device);

    // Preset to a value other than success, so a login that never stores its result fails the
    // test.
    uint32_t result = 1;
    // Login blocks until it is answered, so it runs on its own thread while this one reads the
    // request and writes the reply.
    std::thread login([&] { result = commands.Login(true); });
    // The 21 bytes are STX, two address digits, 14 payload characters, three checksum digits and
    // ETX. The literal is split after \x02 because the digits of the address would otherwise
    // continue the escape.
    EXPECT_EQ(plat::testing::ReadFor(pty.Master(), 21, 5000), "\x02" "03L0000830571946074\x03");
    plat::testing::WriteAll(pty.Master(), sim::Frame(3, "l00000"));
    // The recorder answers with the command's letter in lower case.
    login.join();
    // Read after the join, which makes the thread's write visible here.
    EXPECT_EQ(result, comm::kOk);
    std::thread logout([&] { result = commands.Logout(true); });
    // The checksum is the byte sum from the address to the payload's end, modulo 256, in three
    // decimal digits: "03L10000" sums to 416, which leaves 160.
    EXPECT_EQ(plat::testing::ReadFor(pty.Master(), 13, 5000), "\x02" "03L10000160\x03");
    plat::testing::WriteAll(pty.Master(), sim::Frame(3, "l10000"));
    logout.join();
    EXPECT_EQ(result, comm::kOk);
    conn->Destroy();
}

// Silent time texts: what reaches the recorder, and the codes of texts that do not serve.
TEST_F(Commands, SilentTimeCommandsTakeTheirTexts)
{
    // Start times are sent with their seconds set to 00, and an interval adds its length in five
    // digits of whole minutes. 00:30 to 02:00 gives 00090. 10:00:30 to 10:02:10 is 100 seconds and
    // gives 00001, so the length comes from the full times and not from the two minutes between
    // the rounded ones. Years before 1980 and after 2079 are refused.
    struct Case {
        CommCmdTp command;
        const char* text;  // null: no buffer
        uint32_t result;
        std::vector<std::string> inner;  // empty: nothing sent at all
    } const cases[] = {
        {cmdSetTime, "TimeToSet:2025:03:07:14:05:09", comm::kOk, {"K0001407032025140509"}},
        {cmdSetTime, nullptr, comm::kOk, {}},
        {cmdSetTime, " TimeToSet:2025:03:07:14:05:09", comm::kInvalidArgument, {}},
        {cmdSetTime, "TimeToSet:1979:12:31:23:59:59", comm::kInvalidArgument, {}},
        {cmdSetTime, "TimeToSet:1980:01:01:00:00:00", comm::kOk, {"K0001401011980000000"}},
        {cmdStartAtTime, "TimeToStart:2000:02:01:00:30:59", comm::kOk, {"M3001401022000003000"}},
        {cmdStartAtTime, nullptr, comm::kOk, {}},
        {cmdStartAtTime, "", kNoStartTime, {}},
        {cmdStartAtTime, "TimeToSet:2000:02:01:00:30:00", kNoStartTime, {}},
        {cmdStartAtTime, "TimeToStart:2080:01:01:00:00:00", comm::kInvalidArgument, {}},
        {cmdStartAtTime, "TimeToStart:2079:12:31:23:59:00", comm::kOk, {"M3001431122079235900"}},
        {cmdStartInInterval,
         "TimeToStartIntervall:2000:02:01:00:30:00TimeToStopIntervall:2000:02:01:02:00:00",
         comm::kOk,
         {"M600190102200000300000090"}},
        {cmdStartInInterval,
         "TimeToStartIntervall:2024:05:06:10:00:30TimeToStopIntervall:2024:05:06:10:02:10",
         comm::kOk,
         {"M600190605202410000000001"}},
        {cmdStartInInterval, nullptr, comm::kOk, {}},
        {cmdStartInInterval, "TimeToStartIntervall:2000:02:01:00:30:00", kNoStartTime, {}},
        {cmdStartInInterval,
         "TimeToStartIntervall:2000:02:01:02:00:00TimeToStopIntervall:2000:02:01:00:30:00",
         comm::kInvalidArgument,
         {}},
        {cmdStartInInterval,
         "TimeToStartIntervall:1979:02:01:02:00:00TimeToStopIntervall:1980:02:01:00:30:00",
         comm::kInvalidArgument,
         {}},
    };
    for (const Case& c : cases) {
        // A new buffer for each case, so that a text left over from the case before cannot serve.
        CGlbMem text;
        if (c.text)
            FillMem(text, c.text);
        // A null buffer differs from an empty text: with none, a silent time command succeeds
        // without doing anything, while an empty one has no start time and fails.
        EXPECT_EQ(commands.ExecuteCommand(c.command, true, c.text ? &text : nullptr), c.result) << c.text;
        if (c.inner.empty()) {
            // Not even a login is sent, so the text is checked before the recorder is addressed.
            EXPECT_TRUE(NewRequests().empty()) << c.text;
        } else {
            EXPECT_EQ(Inner(), c.inner) << c.text;
        }
        if (c.text) {
            EXPECT_EQ(MemBytes(text), c.text);  // silent time commands append nothing
        }
    }
}

TEST_F(Commands, StartTimeDialogsGiveTheTimesAndTheirTexts)
{
    const std::time_t start = Local(2030, 6, 1, 8, 15, 0), end = Local(2030, 6, 1, 9, 45, 0);
    // The views hold this by reference, so clearing it later turns the same two views from OK to
    // Cancel.
    bool ok = true;
    const ScopedView startView("CStartTimeDlg", [&](CModalDialog& dlg) {
        static_cast<CStartTimeDlg&>(dlg).m_Start.Set(start);
        return ok ? CModalDialog::kIdOk : CModalDialog::kIdCancel;
    });
    const ScopedView periodView("CStartEndTimeDlg", [&](CModalDialog& dlg) {
        static_cast<CStartEndTimeDlg&>(dlg).m_Start.Set(start);
        static_cast<CStartEndTimeDlg&>(dlg).m_End.Set(end);
        return ok ? CModalDialog::kIdOk : CModalDialog::kIdCancel;
    });
    CGlbMem text;
    EXPECT_EQ(commands.ExecuteCommand(cmdStartAtTime, false, &text), comm::kOk);
    EXPECT_EQ(Inner(), std::vector<std::string>{"M3001401062030081500"});
    EXPECT_EQ(commands.ExecuteCommand(cmdStartInInterval, false, &text), comm::kOk);
    // From 8:15 to 9:45 is 90 minutes, sent as 00090 after the start.
    EXPECT_EQ(Inner(), std::vector<std::string>{"M600190106203008150000090"});
    // Both commands share the buffer, and the second appends behind the first's text instead of
    // replacing it.
    EXPECT_EQ(MemBytes(text), "TimeToStart:2030:06:01:08:15:00TimeToStartIntervall:2030:06:01:08:15:00"
                           "TimeToStopIntervall:2030:06:01:09:45:00");
    ok = false;
    // The two cancelled dialogs end differently: the start time command reports the missing time,
    // the interval command reports success. Neither sends anything.
    EXPECT_EQ(commands.ExecuteCommand(cmdStartAtTime, false, &text), kNoStartTime);
    EXPECT_EQ(commands.ExecuteCommand(cmdStartInInterval, false, &text), comm::kOk);
    EXPECT_TRUE(NewRequests().empty());
    // The three texts have labels of 12, 21 and 20 characters, each followed by 19 characters of
    // time.
    EXPECT_EQ(text.GetSize(), 31u + 40u + 39u);  // cancelled dialogs append nothing
}

TEST_F(Commands, AnEndBeforeTheStartIsRefusedBeforeTheLogin)
{
    const ScopedView periodView("CStartEndTimeDlg", [&](CModalDialog& dlg) {
        // The start lies a day after the end, which the dialog accepts and the command must
        // refuse.
        static_cast<CStartEndTimeDlg&>(dlg).m_Start.Set(Local(2030, 6, 2, 8, 0, 0));
        static_cast<CStartEndTimeDlg&>(dlg).m_End.Set(Local(2030, 6, 1, 8, 0, 0));
        return CModalDialog::kIdOk;
    });
    EXPECT_EQ(commands.ExecuteCommand(cmdStartInInterval, false, nullptr), comm::kInvalidArgument);
    EXPECT_TRUE(NewRequests().empty());
}

TEST_F(Commands, SetTimeDialogAppendsOnlyATimeItSent)
{
    const std::time_t time = Local(2025, 3, 7, 14, 5, 9);
    // Held by reference in the view, so one view serves both the closing without a send and the
    // sending.
    bool send = false;
    // Each send of the dialog is an exchange of its own, as the device runs it.
    const ScopedView view("CSendTimeDlg", [&](CModalDialog& dlg) {
        if (send)
            commands.Exchange([&] { return static_cast<CSendTimeDlg&>(dlg).SendTime(time, false); });
        return CModalDialog::kIdOk;
    });
    CGlbMem text;
    EXPECT_EQ(commands.ExecuteCommand(cmdSetTime, false, &text), comm::kOk);
    EXPECT_EQ(Inner(), std::vector<std::string>{});  // the dialog opens once the recorder answers
    EXPECT_EQ(text.GetSize(), 0u);  // closed without a send
    send = true;
    EXPECT_EQ(commands.ExecuteCommand(cmdSetTime, false, &text), comm::kOk);
    // With the outer pair that Inner removes, the order is login, logout, login, set time, logout:
    // the first pair finds out whether the recorder answers, and the second belongs to the send
    // made while the dialog is open.
    EXPECT_EQ(Inner(), (std::vector<std::string>{kLogout, kLogin, "K0001407032025140509"}));
    EXPECT_EQ(MemBytes(text), "TimeToSet:2025:03:07:14:05:09");
    // The command still succeeds when the send fails, so the empty buffer is what tells the caller
    // that no time was set.
    recorder.SetFaults({.busyCommand = "K0"});
    CGlbMem failed;
    EXPECT_EQ(commands.ExecuteCommand(cmdSetTime, false, &failed), comm::kOk);
    EXPECT_EQ(failed.GetSize(), 0u);  // a failed send is no time sent
}

TEST_F(Commands, DeviceParametersGoToTheRecorderAndBack)
{
    // Received whole, CR line ends and all, and appended.
    CGlbMem received;
    EXPECT_EQ(commands.ExecuteCommand(cmdReceiveDevicePar, true, &received), comm::kOk);
    // Called for its checks of the login and logout, and to use up the requests before the next
    // command.
    Inner();
    EXPECT_EQ(MemBytes(received), kRecorderParams);
    EXPECT_EQ(device.asciiRead, std::vector<std::string>{kRecorderParams});
    EXPECT_EQ(device.channelListsDeleted, 1);
    // Sent from the device model.
    EXPECT_EQ(commands.ExecuteCommand(cmdSendDevicePar, true, nullptr), comm::kOk);
    Inner();
    EXPECT_EQ(recorder.ReceivedFiles()[1], CrOnly(device.asciiText));
    // Sending from the model must not make the model read its own text back, so the count stays at
    // the one earlier receive.
    EXPECT_EQ(device.asciiRead.size(), 1u);
    // Sent from the caller's text, which the model then takes.
    CGlbMem text;
    FillMem(text, "[NetworkParameter]\r\nType=0\r\n");
    EXPECT_EQ(commands.ExecuteCommand(cmdSendDevicePar, true, &text), comm::kOk);
    Inner();
    EXPECT_EQ(recorder.ReceivedFiles()[1], CrOnly(MemBytes(text)));
    ASSERT_EQ(device.asciiRead.size(), 2u);
    // The model gets the caller's text with its CR LF ends intact, while the recorder got CR
    // alone.
    EXPECT_EQ(device.asciiRead[1], MemBytes(text));
    // Every temporary file is gone.
    ASSERT_EQ(device.filesSeen.size(), 3u);
    for (const std::string& path : device.filesSeen) {
        EXPECT_NE(path.find("/Kor"), std::string::npos) << path;
        EXPECT_FALSE(std::filesystem::exists(path)) << path;
    }
}

TEST_F(Commands, ReceivedParametersAreTakenOnlyOnYes)
{
    plat::testing::MessageBoxRecorder boxes;
    // The answers are used up in order: the first receive is declined, the second accepted.
    boxes.QueueAnswer(IDNO);
    boxes.QueueAnswer(IDYES);
    CGlbMem text;
    EXPECT_EQ(commands.ExecuteCommand(cmdReceiveDevicePar, false, &text), comm::kOk);
    // After No, nothing may have changed: not the model, not the caller's buffer and not the
    // channel lists.
    EXPECT_TRUE(device.asciiRead.empty());
    EXPECT_EQ(text.GetSize(), 0u);
    EXPECT_EQ(device.channelListsDeleted, 0);
    EXPECT_EQ(commands.ExecuteCommand(cmdReceiveDevicePar, false, &text), comm::kOk);
    EXPECT_EQ(device.asciiRead, std::vector<std::string>{kRecorderParams});
    EXPECT_EQ(MemBytes(text), kRecorderParams);
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(boxes.Boxes()[0].type, MB_YESNO | MB_ICONQUESTION);
    EXPECT_NE(boxes.Boxes()[0].text.find("Parameter wurden vom Ger\xE4t empfangen"), std::string::npos);
}

TEST_F(Commands, CommunicationSettingsGoToTheRecorderAndBack)
{
    EXPECT_EQ(commands.ExecuteCommand(cmdSendCommPar, true, nullptr), comm::kOk);
    Inner();
    // The communication settings use file 2 of the recorder, the device parameters file 1.
    EXPECT_EQ(recorder.ReceivedFiles()[2], CrOnly(device.commText));
    CGlbMem text;
    EXPECT_EQ(commands.ExecuteCommand(cmdReceiveCommPar, true, &text), comm::kOk);
    Inner();
    // The recorder returns what it stored, so the line ends come back as CR and not as the CR LF
    // of the model's text.
    EXPECT_EQ(device.commRead, std::vector<std::string>{CrOnly(device.commText)});
    EXPECT_EQ(text.GetSize(), 0u);  // the settings are the model's only
    // Each send makes a file of its own, so two sends cannot meet in one.
    EXPECT_EQ(commands.ExecuteCommand(cmdSendCommPar, true, nullptr), comm::kOk);
    ASSERT_EQ(device.filesSeen.size(), 3u);
    // The files at 0 and 2 are those of the two sends; the one between belongs to the receive.
    EXPECT_NE(device.filesSeen[0], device.filesSeen[2]);
    for (const std::string& path : device.filesSeen) {
        EXPECT_NE(path.find("/Kor"), std::string::npos) << path;
        EXPECT_FALSE(std::filesystem::exists(path)) << path;
    }
}

TEST_F(Commands, IdentificationAndStatusAppendTheirTexts)
{
    CGlbMem text;
    EXPECT_EQ(commands.ExecuteCommand(cmdIdentification, true, &text), comm::kOk);
    EXPECT_EQ(Inner(), std::vector<std::string>{"G00000"});
    EXPECT_EQ(MemBytes(text).substr(0, 6), "g00062");
    CGlbMem status;
    EXPECT_EQ(commands.ExecuteCommand(cmdDeviceState, true, &status), comm::kOk);
    Inner();
    // rfind with position 0 tests for a prefix: it matches at the very start or not at all.
    EXPECT_EQ(MemBytes(status).rfind("[DeviceStatus]", 0), 0u);
    // A failed status read is the command's result.
    recorder.SetFaults({.busyCommand = "XS"});
    CGlbMem none;
    EXPECT_EQ(commands.ExecuteCommand(cmdDeviceState, true, &none), comm::kDeviceBusy);
    EXPECT_EQ(none.GetSize(), 0u);
    recorder.SetFaults({});
    // Uses up the requests of the failed read, so the list below holds just the two commands that
    // follow.
    NewRequests();
    // Without a buffer nothing is fetched.
    EXPECT_EQ(commands.ExecuteCommand(cmdIdentification, true, nullptr), comm::kOk);
    EXPECT_EQ(commands.ExecuteCommand(cmdDeviceState, true, nullptr), comm::kOk);
    // Login and logout still take place, with no fetch between them.
    EXPECT_EQ(NewRequests(), (std::vector<std::string>{kLogin, kLogout, kLogin, kLogout}));
}

// An answer that comes after its exchange timed out (every try of it) belongs
// to no later exchange: the next one gets its own answer.
TEST_F(Commands, ALateAnswerFailsOnlyItsOwnExchange)
{
    // Three tries of 300 ms and the line's idle time each, all before the first answer.
    recorder.SetFaults({.answerDelayMs = 2500});
    std::string answer;
    EXPECT_EQ(Exchange("G00000", 300, answer), comm::kReplyTimeout);
    // Lifted right away, while the delayed answers of the first exchange may still arrive during
    // the next ones.
    recorder.SetFaults({});
    EXPECT_EQ(Exchange("E00000", kShortTelegramTimeoutMs, answer), comm::kOk);
    // A late answer to the first request would start with g0 instead.
    EXPECT_EQ(answer.substr(0, 2), "e0") << answer;
    CGlbMem status;
    // Status and parameters follow in longer sequences, where a leftover answer would shift the
    // ones after it.
    EXPECT_EQ(commands.ExecuteCommand(cmdDeviceState, true, &status), comm::kOk);
    EXPECT_EQ(MemBytes(status).rfind("[DeviceStatus]", 0), 0u) << MemBytes(status);
    CGlbMem params;
    EXPECT_EQ(commands.ExecuteCommand(cmdReceiveDevicePar, true, &params), comm::kOk);
    EXPECT_EQ(MemBytes(params), kRecorderParams);
}

// The answer letter is checked only where the device's telegram table checks
// the answer; any other command takes the answer its recorder gives.
TEST_F(Commands, OnlyCheckedAnswersMustCarryTheirLetter)
{
    // The first four commands accept an answer with a foreign letter; for the last two such an
    // answer does not count, so they run into the timeout.
    struct Case {
        const char* payload;
        DWORD result;
    } const cases[] = {
        {"L10000", comm::kOk},
        {"M20000", comm::kOk},
        {"M40000", comm::kOk},
        {"R00000", comm::kOk},
        {"G00000", comm::kReplyTimeout},
        {"E00000", comm::kReplyTimeout},
    };
    for (const Case& c : cases) {
        // The first two characters name the command whose answer gets the wrong letter; other
        // commands are answered as usual.
        recorder.SetFaults({.otherLetterCommand = std::string(c.payload, 2)});
        std::string answer;
        // Checked ones wait out three short tries; the others are answered at once.
        EXPECT_EQ(Exchange(c.payload, 300, answer), c.result) << c.payload;
        if (c.result == comm::kOk) {
            EXPECT_EQ(answer.substr(0, 1), "z") << c.payload;
        }
    }
    recorder.SetFaults({});
}

// No answer is owed to an exchange that timed out without one: every later
// exchange, checked or not, gets its own answer.
TEST_F(Commands, AnExchangeWhoseAnswerNeverCameCostsNoLaterOne)
{
    // One command whose answer letter is checked and one whose is not, each followed by one of
    // either kind, which covers the four combinations.
    for (const char* lost : {"G00000", "M20000"}) {
        recorder.SetFaults({.silent = true});
        std::string answer;
        EXPECT_EQ(Exchange(lost, 300, answer), comm::kReplyTimeout) << lost;
        recorder.SetFaults({});
        for (const char* next : {"G00000", "M40000"}) {
            EXPECT_EQ(Exchange(next, kShortTelegramTimeoutMs, answer), comm::kOk) << lost << " " << next;
            // The expected start is the request's letter in lower case and its digit: "M40000" is
            // answered by "m4".
            EXPECT_EQ(answer.substr(0, 2), std::string(1, char(std::tolower(next[0]))) + next[1])
                << lost << " " << next << ": " << answer;
        }
    }
}

// An exchange cancelled while the recorder works on it, and the next one
// started at once: the recorder answers each late, the cancelled one first,
// later than the line's idle time. That answer is not taken as the next
// exchange's, whether the next one's letter is checked or not, and the next
// one waits for its own answer without sending its request again.
TEST_F(Commands, TheLateAnswerOfACancelledExchangeIsNotTheNextOnes)
{
    struct Case {
        const char* cancelled;
        const char* next;
    } const cases[] = {
        {"G00000", "M20000"},
        {"E00000", "M40000"},
        {"M40000", "G00000"},
    };
    recorder.SetFaults({.answerDelayMs = 300});
    for (const Case& c : cases) {
        // Marks where this round's requests begin in the full list, which the polling below reads
        // without using it up.
        const size_t before = recorder.Requests().size();
        CEvent ended(false, true);
        CommResTp res(&ended);
        std::string request = c.cancelled;
        // Started as a job because Exchange would return only when the telegram is over, too late
        // to cancel it.
        ASSERT_EQ(conn->StartJob(request.data(), DWORD(request.size()), nullptr, res, 10000, nullptr, -1, -1),
                  comm::kOk);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The cancel must wait until the recorder has the request: cancelled sooner, it might
        // never be sent and no late answer would come. The deadline keeps a lost request from
        // hanging the test.
        while (recorder.Requests().size() == before && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_GT(recorder.Requests().size(), before) << c.cancelled;
        ASSERT_EQ(res.CancelJob(), comm::kOk) << c.cancelled;
        ASSERT_EQ(ended.Wait(10000), WAIT_OBJECT_0) << c.cancelled;
        ASSERT_EQ(res.m_EndResult, comm::kJobCancelled) << c.cancelled;
        std::string answer;
        // Started without a pause, so the answer to the cancelled request is still due when this
        // one goes out.
        EXPECT_EQ(Exchange(c.next, 5000, answer), comm::kOk) << c.next;
        EXPECT_EQ(answer.substr(0, 2), std::string(1, char(std::tolower(c.next[0]))) + c.next[1])
            << c.cancelled << " " << c.next << ": " << answer;
        const std::vector<std::string> seen = recorder.Requests();
        // Exactly two requests: a third would mean that the next exchange took the wait for a
        // timeout and sent again.
        EXPECT_EQ(std::vector<std::string>(seen.begin() + std::ptrdiff_t(before), seen.end()),
                  (std::vector<std::string>{c.cancelled, c.next}));
    }
    recorder.SetFaults({});
}

TEST_F(Commands, WindowsOnlyOnTheUserInterfaceThread)
{
    int shown = 0;
    const char* const views[] = {"CMeasureDlg", "CKalibrateDlg", "CProfiBusAdrDlg", "CSendFirmwareDlg",
                                 "CSendTimeDlg", "CStartTimeDlg", "CStartEndTimeDlg",
                                 "CReadIdentificationDlg"};
    // Each binding lasts as long as its ScopedView, so they are kept here until the test ends.
    std::vector<std::unique_ptr<ScopedView>> bound;
    // The comma expression counts the window and then returns 2 as the dialog's result.
    for (const char* name : views)
        bound.push_back(std::make_unique<ScopedView>(name, [&](CModalDialog&) { return ++shown, 2; }));
    // Always a window, even silent.
    for (const CommCmdTp command : {cmdMeasuredValues, cmdCalibrate, cmdBusAddress, cmdSendFirmware}) {
        uint32_t result = 0;
        // Runs on a thread that is not the user interface thread; the join comes before the result
        // is read.
        std::thread([&] { result = commands.ExecuteCommand(command, true, nullptr); }).join();
        EXPECT_EQ(result, kNotSupported) << command;
        EXPECT_EQ(commands.ExecuteCommand(command, true, nullptr), comm::kOk) << command;
    }
    // Four windows from eight calls: those on the other thread were refused without showing one.
    EXPECT_EQ(shown, 4);
    EXPECT_EQ(commands.opened, 3);  // the bus address dialog opens by itself
    // A window when not silent.
    for (const CommCmdTp command : {cmdSendDevicePar, cmdReceiveDevicePar, cmdSetTime, cmdStartAtTime,
                                    cmdStartInInterval, cmdIdentification, cmdSendCommPar, cmdReceiveCommPar,
                                    cmdDeviceState}) {
        uint32_t result = 0;
        std::thread([&] { result = commands.ExecuteCommand(command, false, nullptr); }).join();
        EXPECT_EQ(result, kNotSupported) << command;
    }
    // Neither count has moved, so the nine refused commands stopped before a window and before an
    // open.
    EXPECT_EQ(shown, 4);
    EXPECT_EQ(commands.opened, 3);
    // Silent ones run on any thread.
    uint32_t result = 1;
    CGlbMem text;
    FillMem(text, "TimeToSet:2025:03:07:14:05:09");
    // The text already holds the time, so no window is needed and the foreign thread is accepted.
    std::thread([&] { result = commands.ExecuteCommand(cmdSetTime, true, &text); }).join();
    EXPECT_EQ(result, comm::kOk);
}
