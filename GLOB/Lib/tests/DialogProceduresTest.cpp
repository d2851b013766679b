// What the command dialogs do apart from their windows, against the
// simulated recorder on a pseudo-terminal.

#include "DeviceLink.h"
#include "DialogScopes.h"
#include "FakeDevice.h"

#include "COMM/core/CommResults.h"
#include "Lib/connection/DeviceResults.h"
#include "Lib/dialogs/CommParDialog.h"
#include "Lib/dialogs/DateRow.h"
#include "Lib/dialogs/DeviceExchange.h"
#include "Lib/dialogs/KalibrateDlg.h"
#include "Lib/dialogs/MeasureDlg.h"
#include "Lib/dialogs/ProfiBusAdrDlg.h"
#include "Lib/dialogs/ReadIdentificationDlg.h"
#include "Lib/dialogs/SendFirmwareDlg.h"
#include "Lib/dialogs/SendTimeDlg.h"
#include "Lib/dialogs/StartEndTimeDlg.h"
#include "Lib/dialogs/StartTimeDlg.h"
#include "PLATFORM/sync/Thread.h"
#include "PLATFORM/testing/FdIo.h"
#include "PLATFORM/testing/MessageBoxRecorder.h"
#include "PLATFORM/testing/TempDir.h"
#include "SIM/recorder/SimTelegram.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <thread>

using namespace korqdev;
using namespace devtest;
using plat::testing::MessageBoxRecorder;

namespace {

// The identification of the conformance case: order and serial number with
// their trailing blanks, address, firmware, last calibration, frequency.
constexpr char kIdentification[] = "ORD-4711          SN000000000000123 003V1.23.45607032024090550";

// The raw values are integers that the measuring dialog scales: 23012 is shown as 230.12 and 5000
// as 0.5000. The three phases differ slightly, so a swapped field would show up in the tests.
sim::RecorderConfig DialogRecorder()
{
    sim::RecorderConfig config = RecorderAt3();
    config.identification = kIdentification;
    config.voltages[0] = 23012;
    config.voltages[1] = 23015;
    config.voltages[2] = 23010;
    config.currents[0] = 5000;
    config.currents[1] = 5000;
    config.currents[2] = 4999;
    return config;
}

// Keeps the order in which the boxes appeared, so tests can compare the whole course of questions
// and reports.
std::vector<std::string> Texts(const MessageBoxRecorder& boxes)
{
    std::vector<std::string> texts;
    for (const auto& box : boxes.Boxes())
        texts.push_back(box.text);
    return texts;
}

// A device whose command interface is scripted: the results of open, login
// and logout, and the commands it was asked for.
class CommandDevice : public FakeDevice {
public:
    using FakeDevice::FakeDevice;
    uint32_t ExecuteCommand(CommCmdTp command, bool, CGlbMem*) override
    {
        // The command is noted before its result is chosen, so one that fails appears in the list
        // too. Whatever is neither open nor login gets the logout result.
        commands.push_back(command);
        return command == cmdOpen ? openResult : command == cmdLogin ? loginResult : logoutResult;
    }

    // Zero stands for success, so a device left unscripted lets the commands through.
    uint32_t openResult = 0, loginResult = 0, logoutResult = 0;
    std::vector<CommCmdTp> commands;
};

class DialogProcedures : public DeviceLink {
protected:
    DialogProcedures() : DeviceLink(DialogRecorder()) { plat::SetGuiThread(); }

    // Runs the dialog modally with the steps as its user.
    template <typename Dialog>
    void Run(Dialog& dlg, const char* className, const std::function<void(Dialog&)>& steps)
    {
        // The view takes the place of the window: DoModal prepares the dialog, calls it, and
        // returns what it returns. The steps therefore see the dialog as it looks on opening. The
        // cast holds only if className names the class of Dialog.
        const ScopedView view(className, [&](CModalDialog& shown) {
            steps(static_cast<Dialog&>(shown));
            return CModalDialog::kIdOk;
        });
        EXPECT_EQ(dlg.DoModal(), CModalDialog::kIdOk);
    }

    // The connection comes from the base class, which is built first, so it is ready when the
    // device takes it. The clock stands still at 09:05:33 until a test moves it, which makes dates
    // in telegrams and fields exact.
    CommandDevice device{conn};
    ScopedClock clock{Local(2024, 3, 7, 9, 5, 33)};
    MessageBoxRecorder boxes;
};

}  // namespace

TEST_F(DialogProcedures, CalibrationSendsItsStepsInOrderAndTheDeviceKeepsItsDate)
{
    CKalibrateDlg dlg(&device);
    Run<CKalibrateDlg>(dlg, "CKalibrateDlg", [](CKalibrateDlg& shown) {
        EXPECT_EQ(shown.m_Frequency, "50 Hz");
        EXPECT_TRUE(shown.m_CanCalibrate);
        shown.Calibrate("230", "3.6");
    });
    // The first request comes from opening the dialog, the others from Calibrate. 3.6 A travels as
    // 360 hundredths; the voltage telegram holds 230 and the PC's date and time as 12 digits,
    // which makes the 15 of its length field.
    EXPECT_EQ(NewRequests(), (std::vector<std::string>{"G00000", "D00000", "C00003360", "B00015230070320240905",
                                                       "A00000"}));
    // Two questions and the final report. No answer was queued, so the recorder's default answer
    // has to let both questions pass.
    ASSERT_EQ(boxes.Boxes().size(), 3u);
    const std::string step2 = "\n\tSpannung:  230 V \n\tStrom:     3.60 A";
    // Only the end of the question is compared, the part that repeats the set points; the current
    // appears with two decimals whatever was typed.
    EXPECT_EQ(boxes.Boxes()[1].text.substr(boxes.Boxes()[1].text.size() - step2.size()), step2);
    EXPECT_EQ(boxes.Boxes()[1].type, MB_OKCANCEL | MB_ICONEXCLAMATION);
    EXPECT_EQ(boxes.Boxes()[2].text, "KORVEN Q kalibriert!");

    // The next identification shows the calibration's date.
    clock.Set(Local(2024, 3, 8, 12, 0));
    CReadIdentificationDlg identification(&device);
    ASSERT_EQ(identification.Receive(), comm::kOk);
    EXPECT_EQ(identification.m_Calibration, "07.03.2024 09:05");
}

TEST_F(DialogProcedures, CalibrationStopsAtACancelOrAFailureWithoutALaterTelegram)
{
    struct Case {
        std::vector<int> answers;
        std::string busyCommand;
        std::vector<std::string> sent;   // after the identification
        // The number of answers equals the number of questions reached. A cancel ends the run
        // without a report, a failed telegram ends it with one, and in neither case does a later
        // telegram go out.
        std::vector<std::string> shown;  // the report, if any, after the questions
    } const cases[] = {
        {{IDCANCEL}, "", {}, {}},
        {{IDOK, IDCANCEL}, "", {"D00000"}, {}},
        {{IDOK}, "D0", {"D00000"}, {"Kalibrierung des KORVEN Q Fehlgeschlagen!"}},
        {{IDOK, IDOK}, "C0", {"D00000", "C00003360"}, {"Kalibrierung des KORVEN Q Fehlgeschlagen!"}},
        {{IDOK, IDOK}, "A0", {"D00000", "C00003360", "B00015230070320240905", "A00000"},
         {"Kalibrierung des KORVEN Q Fehlgeschlagen!"}},
    };
    for (const Case& c : cases) {
        // This recorder takes the boxes of one round, so queued answers and texts do not carry
        // over to the next case.
        MessageBoxRecorder answered;
        for (int answer : c.answers)
            answered.QueueAnswer(answer);
        recorder.SetFaults({.busyCommand = c.busyCommand});
        CKalibrateDlg dlg(&device);
        Run<CKalibrateDlg>(dlg, "CKalibrateDlg", [](CKalibrateDlg& shown) { shown.Calibrate("230", "3.6"); });
        std::vector<std::string> sent = NewRequests();
        ASSERT_FALSE(sent.empty());
        // Opening the dialog asks for the identification; it is checked and removed so that the
        // table lists just the calibration steps.
        EXPECT_EQ(sent.front(), "G00000");
        sent.erase(sent.begin());
        // A busy recorder is asked again: every repeat is the same telegram.
        sent.erase(std::unique(sent.begin(), sent.end()), sent.end());
        EXPECT_EQ(sent, c.sent) << c.busyCommand << c.answers.size();
        const std::vector<std::string> texts = Texts(answered);
        // The texts of the answered questions come first and are skipped; what remains is the
        // report or nothing.
        EXPECT_EQ(std::vector<std::string>(texts.begin() + std::ptrdiff_t(c.answers.size()), texts.end()), c.shown)
            << c.busyCommand << c.answers.size();
    }
}

TEST_F(DialogProcedures, CalibrationIsOfferedOnlyAfterAnIdentification)
{
    // Without an identification the dialog still opens, but it offers no calibration and shows the
    // reason in the frequency field.
    recorder.SetFaults({.busyCommand = "G0"});
    CKalibrateDlg dlg(&device);
    Run<CKalibrateDlg>(dlg, "CKalibrateDlg", [](CKalibrateDlg& shown) {
        EXPECT_FALSE(shown.m_CanCalibrate);
        EXPECT_EQ(shown.m_Frequency, "Kalibrierung nicht m\xF6glich ! Verbindung unterbrochen !");
    });
    // Answers that are no identification give no frequency.
    for (const char* answer : {"g00061ORD", "g00062", "e00030230122301523010050000500004999", ""})
        EXPECT_EQ(FrequencyText(answer), "") << answer;
    // The identification has 62 characters, 18 + 18 + 3 + 9 + 12 + 2, and the last two are the
    // frequency.
    EXPECT_EQ(FrequencyText(std::string("g00062") + kIdentification), "50 Hz");
}

TEST_F(DialogProcedures, CalibrationSetPointsAreCheckedOnLeavingAndAgainBeforeSending)
{
    // Both limits belong to the range: 50 and 280 V, 1 and 5 A. A refused text does not keep the
    // previous value but sets the default, 170 V or 3.6 A. A comma works as decimal separator, so
    // "2,5" is 2.5.
    struct Case {
        bool voltage;
        const char* text;
        double kept;  // the set point afterwards
    } const cases[] = {
        {true, "49.9", 170}, {true, "50", 50},    {true, "280", 280},  {true, "281", 170},  {true, "x", 170},
        {false, "0.99", 3.6}, {false, "1", 1},    {false, "5", 5},     {false, "5.01", 3.6}, {false, "x", 3.6},
        {false, "2,5", 2.5},
    };
    for (const Case& c : cases) {
        MessageBoxRecorder shown;
        CKalibrateDlg dlg(&device);
        const bool accepted = c.voltage ? dlg.CheckVoltage(c.text) : dlg.CheckCurrent(c.text);
        EXPECT_DOUBLE_EQ(c.voltage ? dlg.m_Voltage : dlg.m_Current, c.kept) << c.text;
        // Refusal is derived from the value kept afterwards, so no accepted row may use 170 or 3.6
        // as its set point.
        const bool refused = c.kept == (c.voltage ? 170 : 3.6);
        EXPECT_EQ(accepted, !refused) << c.text;
        const std::vector<std::string> expected =
            !refused    ? std::vector<std::string>{}
            : c.voltage ? std::vector<std::string>{"Die Kalibrierspannung mu\xDF im Bereich von 50 V bis 280 V sein!"}
                        : std::vector<std::string>{"Der Kalibrierstrom mu\xDF im Bereich von 1 A bis 5 A sein!"};
        EXPECT_EQ(Texts(shown), expected) << c.text;
    }

    // The button checks both again: nothing is asked or sent for a bad one.
    NewRequests();
    CKalibrateDlg dlg(&device);
    dlg.Calibrate("281", "3.6");
    dlg.Calibrate("230", "x");
    EXPECT_TRUE(NewRequests().empty());
    // One box for each bad set point: these are the range messages, and no calibration question
    // was asked.
    EXPECT_EQ(boxes.Boxes().size(), 2u);

    // Closing ends the checks of focus losses.
    dlg.Close();
    // 1000 V is out of range, yet after Close it is accepted without a box, so a field losing the
    // focus while the window goes away raises no message.
    EXPECT_TRUE(dlg.CheckVoltage("1000"));
    EXPECT_EQ(boxes.Boxes().size(), 2u);
}

TEST_F(DialogProcedures, CalibrationTelegramsCarryTheSetPointsInThreeDigits)
{
    // Both set points fill three digits: the voltage in whole volts, so 50 becomes 050, and the
    // current in hundredths of an ampere, so 1 becomes 100 and 5 becomes 500.
    struct Case {
        const char* voltage;
        const char* current;
        const char* currentTelegram;
        const char* voltageTelegram;
    } const cases[] = {
        {"50", "1", "C00003100", "B00015050070320240905"},
        {"280", "5", "C00003500", "B00015280070320240905"},
        {"230", "3.6", "C00003360", "B00015230070320240905"},
    };
    for (const Case& c : cases) {
        CKalibrateDlg dlg(&device);
        dlg.Calibrate(c.voltage, c.current);
        const std::vector<std::string> sent = NewRequests();
        // Four and not five: the dialog was never opened, so no identification precedes the steps
        // and index 0 is the opening D telegram.
        ASSERT_EQ(sent.size(), 4u);
        EXPECT_EQ(sent[1], c.currentTelegram);
        EXPECT_EQ(sent[2], c.voltageTelegram);
    }
}

// A device connection at address 3 whose line the test answers itself.
class DialogBytes : public ::testing::Test {
protected:
    DialogBytes()
    {
        plat::SetGuiThread();
        EXPECT_EQ(port.Init(("PortID=" + pty.SlavePath() + ",Baudrate=115200").c_str()), comm::kOk);
        EXPECT_EQ(port.Open(nullptr), comm::kOk);
        conn = new CKorQDevSerialConnection();
        EXPECT_EQ(conn->Init(&port, 97, 3, -1), comm::kOk);
        port.AddConn(conn);
    }
    // The body runs before the members are destroyed, so the port still exists when the connection
    // ends.
    ~DialogBytes() override { conn->Destroy(); }

    // The request is the complete frame expected on the line, while the answer is a bare payload
    // that Serve puts into a frame for address 3.
    struct Exchange {
        std::string request, answer;
    };
    // Runs the step while the line answers the telegrams as they come.
    void Serve(const std::function<void()>& step, const std::vector<Exchange>& exchanges)
    {
        // The step blocks until its telegram is answered, so the other side needs its own thread.
        // The exchanges are served strictly in order, and each read takes as many bytes as the
        // expected request has; a request of another length would upset the rest.
        std::thread peer([&] {
            for (const Exchange& e : exchanges) {
                EXPECT_EQ(plat::testing::ReadFor(pty.Master(), e.request.size(), 5000), e.request);
                plat::testing::WriteAll(pty.Master(), sim::Frame(3, e.answer));
            }
        });
        step();
        // The join must come before the return, since the thread uses the exchanges and this
        // fixture by reference.
        peer.join();
    }

    ScopedClock clock{Local(2024, 3, 7, 9, 5)};
    MessageBoxRecorder boxes;
    plat::testing::PtyPair pty;
    CSysSerialPort port;
    CKorQDevSerialConnection* conn = nullptr;
};

TEST_F(DialogBytes, CalibrationAndAddressAtAddress3)
{
    FakeDevice device(conn);
    CKalibrateDlg calibration(&device);
    // The checksums are spelled out for the middle telegrams: for the current, address and payload
    // sum to 562, which leaves 50 modulo 256 and is sent as 050. The voltage step is answered with
    // a capital B, unlike the others, and the calibration must still succeed.
    Serve([&] { calibration.Calibrate("230", "3.6"); },
          {{sim::Frame(3, "D00000"), "d00000"},
           {"\x02" "03C00003360050\x03", "c00000"},
           {"\x02" "03B00015230070320240905144\x03", "B00000"},
           {sim::Frame(3, "A00000"), "a00000"}});
    EXPECT_EQ(Texts(boxes).back(), "KORVEN Q kalibriert!");

    CProfiBusAdrDlg address(&device);
    address.m_Address = 7;
    // Address 7 is sent as the three digits 007. The sum of 573 leaves 61, hence 061.
    Serve([&] { address.SendAddress(); }, {{"\x02" "03P00003007061\x03", "p00000"}});
    EXPECT_EQ(Texts(boxes).back(), "Ger\xE4te" "adresse gesendet!");
}

TEST_F(DialogBytes, AnIdentificationOfAnotherLengthOffersNoCalibration)
{
    FakeDevice device(conn);
    // One character is dropped and the head says 61, so the answer agrees with itself and differs
    // only in length from the one the dialog accepts.
    const std::string shorter = std::string("g00061") + std::string(kIdentification).substr(1);
    for (const std::string& answer : {shorter, std::string("g00062") + kIdentification}) {
        CKalibrateDlg dlg(&device);
        bool offered = false;
        const ScopedView view("CKalibrateDlg", [&](CModalDialog& shown) {
            // The flag is read while the dialog is shown, the state in which a user would find the
            // button enabled or not.
            offered = static_cast<CKalibrateDlg&>(shown).m_CanCalibrate;
            return CModalDialog::kIdOk;
        });
        Serve([&] { dlg.DoModal(); }, {{sim::Frame(3, "G00000"), answer}});
        EXPECT_EQ(offered, answer != shorter) << answer;
    }
}

TEST(MeasuredValues, AnswersAreCutIntoSixValues)
{
    struct Case {
        const char* answer;
        bool shown;
        std::vector<std::string> values;  // UL1-UL3, IL1-IL3
    } const cases[] = {
        {"e00030230122301523010050000500004999", true, {"230.12", "230.15", "230.10", "0.5000", "0.5000", "0.4999"}},
        {"e00030000000000099999x00000000000001", true, {" 0.00", " 0.00", "999.99", "0.0000", "0.0000", "0.0001"}},
        {"e0002523012230152301005000050000", false, {}},
        {"e0003023012", false, {}},
        {"g00030230122301523010050000500004999", false, {}},
    };
    for (const Case& c : cases) {
        CMeasureDlg dlg(nullptr);
        EXPECT_EQ(dlg.ShowValues(c.answer), c.shown) << c.answer;
        const std::vector<std::string> values{dlg.m_UL1, dlg.m_UL2, dlg.m_UL3, dlg.m_IL1, dlg.m_IL2, dlg.m_IL3};
        // A refused answer leaves all six fields empty; nothing is filled in halfway.
        EXPECT_EQ(values, c.shown ? c.values : std::vector<std::string>(6)) << c.answer;
    }
}

TEST_F(DialogProcedures, MeasuredValuesFreezeWhileTheDeviceFailsAndResume)
{
    CMeasureDlg dlg(&device);
    Run<CMeasureDlg>(dlg, "CMeasureDlg", [&](CMeasureDlg& shown) {
        // Opening the dialog asks the device nothing: the placeholder stays until the first Tick.
        EXPECT_EQ(shown.m_Frequency, "xx Hz");
        EXPECT_TRUE(shown.Tick());
        // One Tick asks twice, for the identification, which supplies the frequency, and then for
        // the measured values.
        EXPECT_EQ(NewRequests(), (std::vector<std::string>{"G00000", "E00000"}));
        EXPECT_EQ(shown.m_UL1 + " " + shown.m_UL2 + " " + shown.m_UL3, "230.12 230.15 230.10");
        EXPECT_EQ(shown.m_IL1 + " " + shown.m_IL2 + " " + shown.m_IL3, "0.5000 0.5000 0.4999");
        EXPECT_EQ(shown.m_Frequency, "50 Hz");
        EXPECT_EQ(shown.m_Time, "07.03.2024 09:05:33");

        // The clock moves on before the failures, so an unchanged time on the display proves that
        // it froze together with the values.
        clock.Set(Local(2024, 3, 7, 9, 5, 34));
        // A failure of either request makes Tick fail, and even when the identification succeeded
        // and only the values failed, the time stays as it was.
        for (const char* failing : {"G0", "E0"}) {
            recorder.SetFaults({.busyCommand = failing});
            EXPECT_FALSE(shown.Tick()) << failing;
            EXPECT_EQ(shown.m_UL1, "230.12") << failing;
            EXPECT_EQ(shown.m_Time, "07.03.2024 09:05:33") << failing;
        }
        recorder.SetFaults({});
        EXPECT_TRUE(shown.Tick());
        EXPECT_EQ(shown.m_Time, "07.03.2024 09:05:34");
    });
}

TEST(Identification, AnswersAreCutIntoTheirFields)
{
    const std::string placeholder = CReadIdentificationDlg::kPlaceholder;
    struct Case {
        std::string answer;
        std::vector<std::string> fields;  // order, serial, address, firmware, calibration, frequency
    } const cases[] = {
        {std::string("g00062") + kIdentification,
         {"ORD-4711          ", "SN000000000000123 ", "003", "V1.23.456", "07.03.2024 09:05", "50 Hz"}},
        {"g00062ORD-4711          SN000000000000123 003V1.23.45600000000000050",
         {"ORD-4711          ", "SN000000000000123 ", "003", "V1.23.456", "-------------", "50 Hz"}},
        {"g00061ORD-4711          SN000000000000123 003V1.23.4560703202409055",
         {placeholder, placeholder, placeholder, placeholder, placeholder, placeholder}},
        {"g00062ORD-4711", {"ORD-4711", placeholder, placeholder, placeholder, placeholder, placeholder}},
    };
    for (const Case& c : cases) {
        CReadIdentificationDlg dlg(nullptr);
        dlg.ShowIdentification(c.answer);
        EXPECT_EQ((std::vector<std::string>{dlg.m_OrderNumber, dlg.m_SerialNumber, dlg.m_Address, dlg.m_Firmware,
                                            dlg.m_Calibration, dlg.m_Frequency}),
                  c.fields)
            << c.answer;
    }
}

TEST_F(DialogProcedures, IdentificationFailureIsToldAndChangesNothing)
{
    CReadIdentificationDlg dlg(&device);
    Run<CReadIdentificationDlg>(dlg, "CReadIdentificationDlg", [&](CReadIdentificationDlg& shown) {
        // The dialog opens with placeholders; the identification arrives only when Receive is
        // called.
        EXPECT_EQ(shown.m_SerialNumber, CReadIdentificationDlg::kPlaceholder);
        recorder.SetFaults({.busyCommand = "G0"});
        EXPECT_EQ(shown.Receive(), comm::kDeviceBusy);
        EXPECT_EQ(shown.m_SerialNumber, CReadIdentificationDlg::kPlaceholder);
        recorder.SetFaults({});
        EXPECT_EQ(shown.Receive(), comm::kOk);
        EXPECT_EQ(shown.m_SerialNumber, "SN000000000000123 ");
    });
    // A single text shows that the successful Receive stays silent and only the failed one is
    // reported.
    EXPECT_EQ(Texts(boxes), std::vector<std::string>{"Empfangen der Identifikation fehlgeschlagen!"});
    EXPECT_EQ(boxes.Boxes()[0].type, MB_ICONEXCLAMATION);
}

TEST(DateChecks, RowsOfTheClockAndOfTheStartTimes)
{
    struct Case {
        DateRow row;  // day, hour, minute, month, year
        bool clock;   // 1998-2038
        bool start;   // 1980-2079
    } const cases[] = {
        {{"29", "10", "15", "2", "2000"}, true, true},  {{"29", "10", "15", "2", "2023"}, false, false},
        {{"29", "10", "15", "2", "2024"}, true, true},  {{"1", "0", "0", "1", "1997"}, false, true},
        {{"31", "23", "59", "12", "2038"}, true, true}, {{"1", "0", "0", "1", "2039"}, false, true},
        {{"1", "24", "0", "1", "2024"}, false, false},  {{"1", "0", "60", "1", "2024"}, false, false},
        {{"31", "0", "0", "4", "2024"}, false, false},  {{"1", "0", "0", "1", "1979"}, false, false},
        {{"1", "0", "0", "1", "1980"}, false, true},    {{"31", "23", "59", "12", "2079"}, false, true},
        {{"1", "0", "0", "1", "2080"}, false, false},   {{"1", "0", "0", "1", "0"}, false, false},
        {{"x", "0", "0", "1", "2024"}, false, false},   {{"1", "0", "0", "13", "2024"}, false, false},
    };
    for (const Case& c : cases) {
        const std::string name = c.row.day + "." + c.row.month + "." + c.row.year + " " + c.row.hour + ":" +
                                 c.row.minute;
        EXPECT_EQ(c.row.Valid(CSendTimeDlg::kFirstYear, CSendTimeDlg::kLastYear), c.clock) << name;
        EXPECT_EQ(c.row.Valid(CStartTimeDlg::kFirstYear, CStartTimeDlg::kLastYear), c.start) << name;
    }
}

TEST_F(DialogProcedures, ClockDialogSendsAndChecksItsFields)
{
    CSendTimeDlg dlg(&device);
    Run<CSendTimeDlg>(dlg, "CSendTimeDlg", [&](CSendTimeDlg& shown) {
        // The input fields hold numbers without leading zeros, while the clock line is padded to
        // two digits.
        EXPECT_EQ(shown.m_Date.day + "." + shown.m_Date.month + "." + shown.m_Date.year, "7.3.2024");
        EXPECT_EQ(shown.m_Clock, "07.03.2024 09:05:33");
        clock.Set(Local(2024, 3, 7, 9, 5, 34));
        shown.Tick();
        EXPECT_EQ(shown.m_Clock, "07.03.2024 09:05:34");

        EXPECT_EQ(shown.SendPcTime(), comm::kOk);
        std::string deviceClock;
        recorder.WithDevice([&](sim::RecorderDevice& d) { deviceClock = d.Clock(); });
        // Day, month, year, hour, minute and second run together; 34 shows that the time is taken
        // at sending, after the clock was moved.
        EXPECT_EQ(deviceClock, "07032024090534");

        // A refused field keeps its accepted text; a valid one becomes accepted.
        DateRow typed = shown.m_Date;
        typed.day = "31";
        typed.month = "4";
        EXPECT_FALSE(shown.LeaveField(typed, DateRow::kDay));
        EXPECT_EQ(shown.m_Date.day, "7");
        EXPECT_FALSE(shown.Close(typed));
        typed.day = "30";
        EXPECT_TRUE(shown.LeaveField(typed, DateRow::kDay));
        EXPECT_EQ(shown.m_Date.day, "30");
        EXPECT_TRUE(shown.Close(typed));

        shown.m_Date = typed;
        shown.m_Date.hour = "12";
        EXPECT_EQ(shown.SendManualTime(), comm::kOk);
        recorder.WithDevice([&](sim::RecorderDevice& d) { deviceClock = d.Clock(); });
        // The minute 05 comes from the row, and the seconds are sent as 00 because the row has
        // none.
        EXPECT_EQ(deviceClock, "30042024120500");
    });
    // Two sends and two refusals; the valid LeaveField and Close show nothing.
    EXPECT_EQ(Texts(boxes), (std::vector<std::string>{"Datum, Uhrzeit gesendet!",
                                                       "Bitte geben Sie ein g\xFCltiges Datum ein",
                                                       "Bitte geben Sie ein g\xFCltiges Datum ein",
                                                       "Datum, Uhrzeit gesendet!"}));
    EXPECT_EQ(boxes.Boxes()[1].type, MB_ICONEXCLAMATION);
}

TEST(DateChecks, ACheckWhileItsMessageIsOpenShowsNothing)
{
    // The box takes the focus from another field, whose check starts inside it.
    DateCheck check(CSendTimeDlg::kFirstYear, CSendTimeDlg::kLastYear, MB_ICONEXCLAMATION);
    const DateRow invalid{"31", "0", "0", "4", "2024"};
    int shown = 0;
    // Starts as true, so false at the end proves that the nested check ran and refused the row,
    // even though it showed no box.
    bool nestedResult = true;
    const plat::MessageBoxHandler before =
        plat::SetMessageBoxHandler([&](const std::string&, const std::string&, uint32_t) {
            ++shown;
            nestedResult = check(invalid);
            return IDOK;
        });
    EXPECT_FALSE(check(invalid));
    // The handler refers to locals of this test, so the earlier one is put back before they go out
    // of scope.
    plat::SetMessageBoxHandler(before);
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(nestedResult);
    // The depth is back at zero, so the next check can show its message again.
    EXPECT_EQ(check.Depth(), 0);
}

TEST_F(DialogProcedures, StartTimesProposeAWeekAndOkChecksBothRowsAgain)
{
    // 2023 is no leap year, so seven days after 28 February is 7 March; the month change shows
    // that the proposal is calendar arithmetic and not just a larger day number.
    clock.Set(Local(2023, 2, 28, 10, 15, 42));
    CStartEndTimeDlg dlg;
    Run<CStartEndTimeDlg>(dlg, "CStartEndTimeDlg", [&](CStartEndTimeDlg& shown) {
        const DateRow& end = shown.m_End;
        EXPECT_EQ(end.day + "." + end.month + "." + end.year + " " + end.hour + ":" + end.minute, "7.3.2023 10:15");
        DateRow april = shown.m_Start;
        april.day = "31";
        april.month = "4";
        EXPECT_FALSE(shown.LeaveStartField(april, DateRow::kMonth));
        EXPECT_EQ(shown.m_Start.month, "2");
        // Enter skips the focus loss: OK checks again and keeps the rows it refused.
        EXPECT_FALSE(shown.Ok(shown.m_Start, april));
        EXPECT_EQ(shown.m_End.day, "7");
        DateRow before = shown.m_End;
        before.day = "1";
        before.month = "1";
        EXPECT_TRUE(shown.Ok(shown.m_Start, before));  // an end before the start is the command's to refuse
    });
    std::time_t start = 0, end = 0;
    ASSERT_TRUE(dlg.GetStartEndTime(start, end));
    // The clock stood at 10:15:42, but the rows hold minutes, so the start falls on the full
    // minute.
    EXPECT_EQ(start, Local(2023, 2, 28, 10, 15));
    EXPECT_EQ(end, Local(2023, 1, 1, 10, 15));
    // One box from leaving the field and one from the refused OK; the accepted OK is silent even
    // with the end before the start.
    EXPECT_EQ(Texts(boxes).size(), 2u);
    EXPECT_EQ(boxes.Boxes()[0].type, MB_OK);

    CStartTimeDlg single;
    Run<CStartTimeDlg>(single, "CStartTimeDlg", [](CStartTimeDlg& shown) {
        DateRow typed = shown.m_Start;
        // 2080 is the first year beyond the range and 2079 the last inside it; the other parts
        // keep the proposed 28 February 10:15.
        typed.year = "2080";
        EXPECT_FALSE(shown.LeaveField(typed, DateRow::kYear));
        EXPECT_FALSE(shown.Ok(typed));
        typed.year = "2079";
        EXPECT_TRUE(shown.Ok(typed));
    });
    ASSERT_TRUE(single.GetStartTime(start));
    EXPECT_EQ(start, Local(2079, 2, 28, 10, 15));
}

TEST_F(DialogProcedures, AddressIsSentBetweenLoginAndLogoutAndTakenByTheDevice)
{
    // The address goes out only after open and login have succeeded, and a failure of either ends
    // the run at once, so no logout follows a failed login. After the address is sent, the logout
    // result no longer changes the outcome.
    struct Case {
        uint32_t open, login, logout;
        std::vector<CommCmdTp> commands;
        bool sent;
    } const cases[] = {
        {0, 0, 0, {cmdOpen, cmdLogin, cmdLogout}, true},
        {0, 0, comm::kDeviceBusy, {cmdOpen, cmdLogin, cmdLogout}, true},  // a failed logout still counts
        {kNotSupported, 0, 0, {cmdOpen}, false},
        {0, comm::kDeviceBusy, 0, {cmdOpen, cmdLogin}, false},
    };
    for (const Case& c : cases) {
        MessageBoxRecorder shown;
        CommandDevice scripted(conn);
        scripted.openResult = c.open;
        scripted.loginResult = c.login;
        scripted.logoutResult = c.logout;
        CProfiBusAdrDlg dlg(&scripted);
        dlg.m_Address = 3;  // the recorder's own: it stays reachable
        EXPECT_EQ(dlg.SendAddress() == comm::kOk, c.sent);
        EXPECT_EQ(scripted.commands, c.commands);
        EXPECT_EQ(NewRequests(), c.sent ? std::vector<std::string>{"P00003003"} : std::vector<std::string>{});
        EXPECT_EQ(Texts(shown), std::vector<std::string>{c.sent ? "Ger\xE4te" "adresse gesendet!"
                                                                : "Senden der Ger\xE4te" "adresse fehlgeschlagen!"});
    }

    CProfiBusAdrDlg dlg(&device);
    Run<CProfiBusAdrDlg>(dlg, "CProfiBusAdrDlg", [](CProfiBusAdrDlg& shown) {
        EXPECT_EQ(shown.m_Address, 3u);
        // Moving the recorder to another address comes last, since it then no longer answers at
        // address 3. All three digits are used, and the recorder takes the address over.
        shown.m_Address = 254;
        EXPECT_EQ(shown.SendAddress(), comm::kOk);
    });
    EXPECT_EQ(NewRequests(), std::vector<std::string>{"P00003254"});
    EXPECT_EQ(recorder.Address(), 254);
}

TEST_F(DialogProcedures, FirmwareIsSentWholeAndTheUserTold)
{
    plat::testing::TempDir dir;
    const std::string path = dir.Path() + "/KORQ.B2";
    // With the recorder's block size of 216 bytes, 1300 bytes cannot go in one block, so the byte
    // count below shows that the blocks arrived completely.
    const std::string firmware(1300, 'F');
    std::ofstream(path, std::ios::binary) << firmware;

    CSendFirmwareDlg dlg(&device);
    Run<CSendFirmwareDlg>(dlg, "CSendFirmwareDlg", [&](CSendFirmwareDlg& shown) {
        // A name alone enables sending; whether the file exists is found out by Send, as the
        // missing file below shows.
        EXPECT_FALSE(shown.m_CanSend);
        EXPECT_EQ(shown.Send(), comm::kInvalidArgument);  // no name: nothing happens
        shown.SetFileName(dir.Path() + "/missing.B2");
        EXPECT_TRUE(shown.m_CanSend);
        EXPECT_EQ(shown.Send(), comm::kInvalidArgument);  // silently ignored
        EXPECT_TRUE(NewRequests().empty());
        EXPECT_TRUE(boxes.Boxes().empty());

        shown.SetFileName(path);
        EXPECT_EQ(shown.Send(), comm::kOk);
        EXPECT_EQ(recorder.FirmwareBytes(), firmware.size());
        const std::vector<std::string> sent = NewRequests();
        ASSERT_FALSE(sent.empty());
        // The length field 0010 covers the file type 00, the A and the size in seven digits,
        // 0001300.
        EXPECT_EQ(sent.front(), "XF001000A0001300");  // the firmware is file type 0

        // An empty file is handed over with no data.
        const std::string empty = dir.Path() + "/EMPTY.B2";
        std::ofstream(empty, std::ios::binary).flush();
        shown.SetFileName(empty);
        // The result is not checked; what counts is the first telegram, which announces a size of
        // zero.
        shown.Send();
        const std::vector<std::string> emptySent = NewRequests();
        ASSERT_FALSE(emptySent.empty());
        EXPECT_EQ(emptySent.front(), "XF001000A0000000");
        shown.SetFileName(path);

        // The transfer fails at its end although the file is good, so the failure text comes from
        // the recorder's answer.
        recorder.SetFaults({.transfer = sim::TransferFault::kBadEnd});
        EXPECT_NE(shown.Send(), comm::kOk);
        shown.SetFileName("");
        EXPECT_FALSE(shown.m_CanSend);
    });
    const std::vector<std::string> texts = Texts(boxes);
    ASSERT_EQ(texts.size(), 3u);
    // The first text belongs to the complete transfer and the last to the faulty one; the refusals
    // at the start added none.
    EXPECT_EQ(texts.front(), "Firmware \xFC" "bertragen!");
    EXPECT_EQ(texts.back(), "\xDC" "bertragen der Firmware fehlgeschlagen!");
}

TEST(SettingsEditor, LinesKeepTheirBytesAndTheDefaultHasSevenLines)
{
    plat::testing::TempDir dir;
    const std::string path = dir.Path() + "/settings.ini";
    // Read in binary mode, so line ends and bytes above 0x7F are compared exactly as stored.
    const auto fileBytes = [&] {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };

    CCommParDialog dlg;
    dlg.m_File = path;
    // The file does not exist yet, which is when ReadLines supplies the default lines.
    const std::vector<std::string> defaults = CCommParDialog::ReadLines(path);
    ASSERT_EQ(defaults.size(), 7u);
    EXPECT_EQ(defaults[2], "ModemInitString=\"EAY1L0D0X2X3=9^Y\"");
    ASSERT_TRUE(dlg.Save(defaults));
    EXPECT_EQ(fileBytes(), "[Settings]\r\nPassword=30571946\r\nModemInitString=\"EAY1L0D0X2X3=9^Y\"\r\n"
                           "MaxBlockSize=512\r\nDirectCableConnection=1\r\nAutomaticSwitchToProfibus=1\r\n"
                           "Baudrate=9600\r\n");

    // For editing, the bytes 0x8D and 0x8A become the visible pairs ^M and ^J, and Save turns them
    // back. The last line ends with a bare LF here and with CR LF after saving.
    const std::string marked = "[Settings]\r\nModemInitString=AT\x8D\x8Ax\r\nLast=1\n";
    std::ofstream(path, std::ios::binary) << marked;
    const std::vector<std::string> lines = CCommParDialog::ReadLines(path);
    EXPECT_EQ(lines, (std::vector<std::string>{"[Settings]", "ModemInitString=AT^M^Jx", "Last=1"}));
    ASSERT_TRUE(dlg.Save(lines));
    EXPECT_EQ(fileBytes(), "[Settings]\r\nModemInitString=AT\x8D\x8Ax\r\nLast=1\r\n");

    ASSERT_TRUE(dlg.Save({""}));  // an empty edit is one empty line
    EXPECT_EQ(fileBytes(), "\r\n");
    ASSERT_TRUE(dlg.Save({std::string(1100, 'a')}));
    // A line is cut to 1023 bytes on saving, so 77 of the 1100 are dropped; the line end comes on
    // top of the 1023.
    EXPECT_EQ(fileBytes(), std::string(1023, 'a') + "\r\n");

    dlg.m_File = dir.Path() + "/no/such/folder/settings.ini";
    // Save creates no folders: it reports the failure through its result.
    EXPECT_FALSE(dlg.Save(lines));
}
