// The windows of the command dialogs, offscreen, against the simulated
// recorder on a pseudo-terminal.

#include "ChildControls.h"
#include "Lib/dialogs/CommParDialog.h"
#include "Lib/dialogs/KalibrateDlg.h"
#include "Lib/dialogs/MeasureDlg.h"
#include "Lib/dialogs/ProfiBusAdrDlg.h"
#include "Lib/dialogs/ReadIdentificationDlg.h"
#include "Lib/dialogs/SendFirmwareDlg.h"
#include "Lib/dialogs/SendTimeDlg.h"
#include "Lib/dialogs/StartEndTimeDlg.h"
#include "Lib/dialogs/StartTimeDlg.h"
#include "Lib/status/DeviceStateDlg.h"
#include "Lib/tests/DeviceLink.h"
#include "Lib/tests/DialogScopes.h"
#include "Lib/tests/FakeDevice.h"
#include "Lib/ui/dialogs/MeasureView.h"
#include "Lib/ui/dialogs/SendTimeView.h"
#include "Lib/ui/entry/KorQDevUi.h"
#include "PLATFORM/sync/Thread.h"
#include "PLATFORM/testing/MessageBoxRecorder.h"
#include "PLATFORM/testing/TempDir.h"
#include "PLATFORM/ui/help/Help.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>

using namespace devtest;
using plat::testing::MessageBoxRecorder;

namespace {

// Reads the text through the Qt property, so one helper serves labels and line edits alike. A
// missing control fails the test in In and gives an empty string here.
QString TextOf(QWidget* dialog, int id)
{
    QWidget* control = In<QWidget>(dialog, id);
    return control ? control->property("text").toString() : QString();
}

void Type(QWidget* dialog, int id, const QString& text)
{
    In<QLineEdit>(dialog, id)->setText(text);
}

void Press(QWidget* dialog, int id) { In<QPushButton>(dialog, id)->click(); }

// The identification is cut by fixed widths: 18 characters for each of the first two fields,
// padded with blanks, then 3, 9, 12 for date and time, and 2 for the frequency. The tail
// 07032024090550 is therefore 07.03.2024 09:05 and 50 Hz, not a time with seconds.
sim::RecorderConfig ViewRecorder()
{
    sim::RecorderConfig config = RecorderAt3();
    config.identification = "ORD-4711          SN000000000000123 003V1.23.45607032024090550";
    return config;
}

// Fixture that opens each command dialog in a real modal loop and drives its window from a timer.
// The clock stands at 07.03.2024 09:05:33 unless a test moves it, and message boxes and help ids
// are collected for checking after the dialog has closed.
class CommandDialogViews : public DeviceLink {
protected:
    CommandDialogViews() : DeviceLink(ViewRecorder())
    {
        plat::SetGuiThread();
        InitKorQDevUi();
        plat::SetHelpHandler([this](const std::string&, uint32_t id) { helpIds.push_back(id); });
    }
    // The handler set in the constructor captures this, so it has to be replaced before the
    // fixture goes away.
    ~CommandDialogViews() override { plat::SetHelpHandler({}); }

    // Runs the dialog; the steps act in its window once it is shown (its
    // opening may wait for the device, serving posted work meanwhile). A
    // window the steps left open is cancelled.
    template <typename Dialog>
    int Show(Dialog& dlg, const std::function<void(QDialog*)>& steps)
    {
        // DoModal blocks, so the steps must be scheduled before it. The timer repeats at interval
        // 0 until a modal window is active, since one shot could fire while the dialog is still
        // opening.
        QTimer shown;
        QObject::connect(&shown, &QTimer::timeout, [&] {
            auto* window = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!window)
                return;
            // Stopped before the steps run, because a step that serves events would otherwise let
            // the timer start the steps a second time.
            shown.stop();
            steps(window);
            // Without this, steps that do not close the window would leave DoModal waiting
            // forever.
            if (window->isVisible())
                window->reject();
        });
        shown.start(0);
        return dlg.DoModal();
    }

    FakeDevice device{conn};
    ScopedClock clock{Local(2024, 3, 7, 9, 5, 33)};
    MessageBoxRecorder boxes;
    std::vector<uint32_t> helpIds;
};

}  // namespace

// Covers the voltage limits of 50 to 280: 281 is refused and the field returns to 170, while 230
// is accepted and must turn up in the requests sent.
TEST_F(CommandDialogViews, CalibrationChecksItsSetPointsAndCalibrates)
{
    CKalibrateDlg dlg(&device);
    const int result = Show(dlg, [&](QDialog* window) {
        EXPECT_EQ(window->windowTitle(), "Kalibrieren");
        EXPECT_EQ(TextOf(window, 11061), "50 Hz");
        EXPECT_TRUE(In<QPushButton>(window, 11120)->isEnabled());
        EXPECT_EQ(TextOf(window, 11035), "170");
        EXPECT_EQ(TextOf(window, 11040), "3.6");
        Type(window, 11035, "281");
        Leave(In<QWidget>(window, 11035));
        EXPECT_EQ(TextOf(window, 11035), "170");
        Type(window, 11035, "230");
        Leave(In<QWidget>(window, 11035));
        // Discards the requests made while opening, so that the next call lists just those of the
        // calibrate button.
        NewRequests();
        Press(window, 11120);
        // The third request ends in the typed voltage 230 followed by 070320240905, the date and
        // time of the fixture's clock.
        EXPECT_EQ(NewRequests(), (std::vector<std::string>{"D00000", "C00003360", "B00015230070320240905",
                                                           "A00000"}));
        Press(window, 11053);
        Press(window, 1);
        // Closing leaves the edit without a range message.
        Type(window, 11040, "9");
        Leave(In<QWidget>(window, 11040));
    });
    EXPECT_EQ(result, CModalDialog::kIdOk);
    // The refused 281 gives the first box and the finished calibration the last, so the 9 typed
    // after closing has added none. The assertion guards the indexing below.
    ASSERT_EQ(boxes.Boxes().size(), 4u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Die Kalibrierspannung mu\xDF im Bereich von 50 V bis 280 V sein!");
    EXPECT_EQ(boxes.Boxes()[3].text, "KORVEN Q kalibriert!");
    EXPECT_EQ(helpIds, std::vector<uint32_t>{131203});
}

TEST_F(CommandDialogViews, CalibrationWithoutAnIdentificationCanOnlyBeClosed)
{
    // With the device busy for this command, the field that otherwise shows the frequency carries
    // the error text and calibrating is disabled.
    recorder.SetFaults({.busyCommand = "G0"});
    CKalibrateDlg dlg(&device);
    Show(dlg, [](QDialog* window) {
        EXPECT_FALSE(In<QPushButton>(window, 11120)->isEnabled());
        EXPECT_EQ(TextOf(window, 11061), QString::fromUtf8("Kalibrierung nicht möglich ! Verbindung unterbrochen !"));
    });
}

TEST_F(CommandDialogViews, MeasuredValuesTickIntoTheirFields)
{
    CMeasureDlg dlg(&device);
    const int result = Show(dlg, [](QDialog* window) {
        EXPECT_EQ(TextOf(window, 11060), "xx Hz");
        const QFont font = In<QLineEdit>(window, 11009)->font();
        EXPECT_TRUE(font.bold());
        EXPECT_TRUE(font.fixedPitch());
        // Calls the timer handler directly, so the test does not wait for a real tick; until then
        // the frequency reads "xx Hz".
        static_cast<MeasureView*>(window)->OnTimer();
        EXPECT_EQ(TextOf(window, 11009), "230.00");
        EXPECT_EQ(TextOf(window, 11040), "230.10");
        EXPECT_EQ(TextOf(window, 11042), "229.90");
        EXPECT_EQ(TextOf(window, 11038), "1.0000");
        EXPECT_EQ(TextOf(window, 11041), "1.0100");
        EXPECT_EQ(TextOf(window, 11043), "0.9900");
        EXPECT_EQ(TextOf(window, 11008), "07.03.2024 09:05:33");
        EXPECT_EQ(TextOf(window, 11060), "50 Hz");
        EXPECT_TRUE(In<QLineEdit>(window, 11008)->isReadOnly());
        Press(window, 1);
    });
    EXPECT_EQ(result, CModalDialog::kIdOk);
}

TEST_F(CommandDialogViews, IdentificationShowsItsFields)
{
    CReadIdentificationDlg dlg(&device);
    Show(dlg, [&](QDialog* window) {
        // The field holds placeholders until the read button has been pressed.
        EXPECT_EQ(TextOf(window, 11124), "__________________");
        Press(window, 11119);
        EXPECT_EQ(TextOf(window, 11123), "ORD-4711          ");
        EXPECT_EQ(TextOf(window, 11124), "SN000000000000123 ");
        EXPECT_EQ(TextOf(window, 11127), "003");
        EXPECT_EQ(TextOf(window, 11125), "V1.23.456");
        EXPECT_EQ(TextOf(window, 11126), "07.03.2024 09:05");
        EXPECT_EQ(TextOf(window, 11128), "50 Hz");
        Press(window, 11053);
    });
    EXPECT_EQ(helpIds, std::vector<uint32_t>{131202});
}

// Follows the PC time through one tick, then tries 31 April, which does not exist. The device must
// end up with the PC time of 09:05:34, not with the typed date.
TEST_F(CommandDialogViews, ClockDialogRefusesAnInvalidDateAndSendsThePcTime)
{
    CSendTimeDlg dlg(&device);
    const int result = Show(dlg, [&](QDialog* window) {
        EXPECT_EQ(TextOf(window, 11122), "07.03.2024 09:05:33");
        clock.Set(Local(2024, 3, 7, 9, 5, 34));
        static_cast<SendTimeView*>(window)->OnTimer();
        EXPECT_EQ(TextOf(window, 11122), "07.03.2024 09:05:34");
        EXPECT_EQ(TextOf(window, 11005) + "." + TextOf(window, 11038) + "." + TextOf(window, 11006), "7.3.2024");

        Type(window, 11005, "31");
        Type(window, 11038, "4");
        Press(window, 1);
        EXPECT_TRUE(window->isVisible()) << "an invalid date keeps the dialog open";
        // Leaving the day field while the date is still 31.4. puts the day back to 7; the month
        // stays at 4 and is corrected by hand below.
        Leave(In<QWidget>(window, 11005));
        EXPECT_EQ(TextOf(window, 11005), "7");
        Type(window, 11038, "3");

        Press(window, 11119);
        std::string deviceClock;
        recorder.WithDevice([&](sim::RecorderDevice& d) { deviceClock = d.Clock(); });
        EXPECT_EQ(deviceClock, "07032024090534");
        Press(window, 11053);
        Press(window, 1);
    });
    EXPECT_EQ(result, CModalDialog::kIdOk);
    EXPECT_EQ(boxes.Boxes().size(), 3u);
    EXPECT_EQ(helpIds, std::vector<uint32_t>{131201});
}

TEST_F(CommandDialogViews, StartTimesProposeAWeekAndOkChecksAgain)
{
    // 2023 is no leap year, so a week after 28 February is 7 March (28 + 7 - 28), which the
    // proposed end must show.
    clock.Set(Local(2023, 2, 28, 10, 15));
    CStartEndTimeDlg dlg;
    const int result = Show(dlg, [](QDialog* window) {
        EXPECT_EQ(window->windowTitle(), "Aufzeichnung in einem Zeitraum");
        const auto row = [window](std::initializer_list<int> ids) {
            QStringList texts;
            for (int id : ids)
                texts << TextOf(window, id);
            return texts.join(' ');
        };
        EXPECT_EQ(row({11037, 11039, 11040, 11042, 11002}), "28 2 2023 10 15");
        EXPECT_EQ(row({11048, 11049, 11050, 11051, 11046}), "7 3 2023 10 15");
        Type(window, 11048, "31");
        Type(window, 11049, "4");
        Press(window, 1);
        EXPECT_TRUE(window->isVisible());
        // Only the day is retyped; the April entered before the refused OK must still stand, which
        // gives 30.4.2023 as the end.
        Type(window, 11048, "30");
        Press(window, 57670);
        Press(window, 1);
    });
    EXPECT_EQ(result, CModalDialog::kIdOk);
    std::time_t start = 0, end = 0;
    ASSERT_TRUE(dlg.GetStartEndTime(start, end));
    EXPECT_EQ(end, Local(2023, 4, 30, 10, 15));
    EXPECT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(helpIds, std::vector<uint32_t>{131211});

    CStartTimeDlg single;
    EXPECT_EQ(Show(single, [](QDialog* window) { Press(window, 2); }), CModalDialog::kIdCancel);
}

TEST_F(CommandDialogViews, AddressSendsOnlyANumberInRange)
{
    CProfiBusAdrDlg dlg(&device);
    Show(dlg, [&](QDialog* window) {
        EXPECT_EQ(TextOf(window, 11043), "3");
        NewRequests();
        // One value per refusal: "x" is no number, while 255 and 0 lie just outside 1 to 254. None
        // of them may cause a request, and each adds its own message to the list checked below.
        for (const char* refused : {"x", "255", "0"}) {
            Type(window, 11043, refused);
            Press(window, 11119);
            EXPECT_TRUE(NewRequests().empty()) << refused;
        }
        Type(window, 11043, "254");
        Press(window, 11119);
        EXPECT_EQ(NewRequests(), std::vector<std::string>{"P00003254"});
        Press(window, 11053);
    });
    std::vector<std::string> texts;
    for (const auto& box : boxes.Boxes())
        texts.push_back(box.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"Geben Sie eine ganze Zahl ein.",
                                                "Geben Sie eine ganze Zahl zwischen 1 und 254 ein.",
                                                "Geben Sie eine ganze Zahl zwischen 1 und 254 ein.",
                                                "Ger\xE4te" "adresse gesendet!"}));
    EXPECT_EQ(helpIds, std::vector<uint32_t>{131200});
}

TEST_F(CommandDialogViews, FirmwareIsOfferedForANameAndSentUnderAProgressWindow)
{
    plat::testing::TempDir dir;
    const std::string path = dir.Path() + "/KORQ.B2";
    // The temporary stream is destroyed at the end of the statement, so the 700 bytes are on disk
    // before the dialog opens the file.
    std::ofstream(path, std::ios::binary) << std::string(700, 'F');
    CSendFirmwareDlg dlg(&device);
    const int result = Show(dlg, [&](QDialog* window) {
        EXPECT_FALSE(In<QPushButton>(window, 11120)->isEnabled());
        Type(window, 11044, QString::fromStdString(path));
        EXPECT_FALSE(In<QPushButton>(window, 11120)->isEnabled()) << "typing enables only on leaving";
        Leave(In<QWidget>(window, 11044));
        EXPECT_TRUE(In<QPushButton>(window, 11120)->isEnabled());
        Press(window, 11120);
        // The whole transfer has ended by the time the click returns, so the count can be read at
        // once.
        EXPECT_EQ(recorder.FirmwareBytes(), 700u);
        Press(window, 11053);
        Press(window, 2);
    });
    EXPECT_EQ(result, CModalDialog::kIdCancel);
    EXPECT_EQ(helpIds, std::vector<uint32_t>{131204});
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    // The literal is split after \xFC because the following b and e are hex digits and would be
    // taken into the escape.
    EXPECT_EQ(boxes.Boxes()[0].text, "Firmware \xFC" "bertragen!");
}

// Control bytes are stored with 0x80 added and shown with a caret: 0x8D is 0x80 + 0x0D and appears
// as ^M, and a typed ^J is written as 0x8A.
TEST_F(CommandDialogViews, SettingsEditorShowsMarksAndWritesItsLines)
{
    plat::testing::TempDir dir;
    CCommParDialog dlg;
    dlg.m_File = dir.Path() + "/settings.ini";
    std::ofstream(dlg.m_File, std::ios::binary) << "[Settings]\r\nModemInitString=AT\x8Dx\r\n";
    const int result = Show(dlg, [](QDialog* window) {
        auto* text = In<QPlainTextEdit>(window, 11026);
        EXPECT_EQ(text->toPlainText(), "[Settings]\nModemInitString=AT^Mx");
        text->setPlainText("[Settings]\nBaudrate=^J9600");
        Press(window, 1);
    });
    EXPECT_EQ(result, CModalDialog::kIdOk);
    std::ifstream in(dlg.m_File, std::ios::binary);
    // Read in binary to see the CR LF pairs; the last line gets one too, although the edited text
    // had no line end there.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "[Settings]\r\nBaudrate=\x8A" "9600\r\n");

    dlg.m_ReadOnly = true;
    // With OK disabled the steps leave the window open, so Show cancels it, hence the cancel
    // result.
    EXPECT_EQ(Show(dlg, [](QDialog* window) { EXPECT_FALSE(In<QPushButton>(window, 1)->isEnabled()); }),
              CModalDialog::kIdCancel);
}

TEST_F(CommandDialogViews, DeviceStateFetchesOnlyOnItsButton)
{
    CDeviceStateDlg dlg(&device);
    Show(dlg, [&](QDialog* window) {
        EXPECT_EQ(TextOf(window, 11016), "");
        // Opening alone must not talk to the device; the state is fetched on the button press that
        // follows.
        EXPECT_TRUE(NewRequests().empty());
        Press(window, 11023);
        EXPECT_EQ(TextOf(window, 11016), "Messung nicht gestartet");
        EXPECT_EQ(TextOf(window, 11015), "Keine Messung gestarted");
        Press(window, 57670);
    });
    EXPECT_EQ(helpIds, std::vector<uint32_t>{131216});
}
