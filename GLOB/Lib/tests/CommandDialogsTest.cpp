/*
 * Drives the device dialogs in two ways. The send and fetch methods are called directly against a
 * simulated recorder, with checks on the telegrams, the results and the message boxes. The modal
 * path runs through DoModal, where a scoped view registered under the dialog's class name stands
 * in for the user: it can read or change the fields and returns the button. The date dialogs are
 * also given field texts directly, to check which ones form a time.
 */
#include "DeviceLink.h"
#include "DialogScopes.h"
#include "FakeDevice.h"

#include "COMM/core/CommResults.h"
#include "Lib/commands/ParameterTexts.h"
#include "Lib/connection/DeviceResults.h"
#include "Lib/dialogs/KalibrateDlg.h"
#include "Lib/dialogs/MeasureDlg.h"
#include "Lib/dialogs/ProfiBusAdrDlg.h"
#include "Lib/dialogs/ReadIdentificationDlg.h"
#include "Lib/dialogs/SendFirmwareDlg.h"
#include "Lib/dialogs/SendTimeDlg.h"
#include "Lib/dialogs/StartEndTimeDlg.h"
#include "Lib/dialogs/StartTimeDlg.h"
#include "PLATFORM/testing/MessageBoxRecorder.h"
#include "PLATFORM/sync/Thread.h"
#include "PLATFORM/time/Clock.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

using namespace korqdev;
using devtest::DeviceLink;
using devtest::FakeDevice;
using devtest::Local;
using devtest::ScopedClock;
using devtest::ScopedView;

namespace {

// Each field has a fixed width, filled with spaces where the text is shorter: 18 + 18 + 3 + 9 + 12
// + 2 = 62 characters. The fetch test expects this number as the 0062 in its answer, so a change
// of width must be carried over there.
sim::RecorderConfig IdentifiedRecorder()
{
    sim::RecorderConfig config = devtest::RecorderAt3();
    // Order and serial number, address, firmware, last calibration, frequency.
    config.identification = std::string("7KG8000-8AB/BB    ") + "0000012345        " + "003" + "V01.02.03" +
                            "010120241200" + "50";
    return config;
}

class CommandDialogs : public DeviceLink {
protected:
    CommandDialogs() : DeviceLink(IdentifiedRecorder()) {}

    FakeDevice device{conn};
    FakeDevice unconnected{nullptr};
};

}  // namespace

TEST_F(CommandDialogs, SendTimeSetsTheClockAndKeepsOnlyASuccessfulSend)
{
    CSendTimeDlg dlg(&device);
    std::time_t sent = 0;
    EXPECT_FALSE(dlg.GetTimeSent(sent));  // nothing sent yet

    const std::time_t time = Local(2025, 3, 7, 14, 5, 9);
    EXPECT_EQ(dlg.SendTime(time, false), comm::kOk);
    // K0, then 0014 as the length, then the local time as 14 digits: 07 03 2025 for the date and
    // 14 05 09 for the time.
    EXPECT_EQ(NewRequests(), std::vector<std::string>{"K0001407032025140509"});
    ASSERT_TRUE(dlg.GetTimeSent(sent));
    EXPECT_EQ(sent, time);

    // Failed sends leave the last good time.
    recorder.SetFaults({.busyCommand = "K0"});
    // Two different failures: here the recorder answers busy, while 1975 below is turned down as
    // an invalid argument. Neither may overwrite the stored time.
    EXPECT_EQ(dlg.SendTime(Local(2025, 3, 8, 1, 0, 0), false), comm::kDeviceBusy);
    EXPECT_EQ(dlg.SendTime(Local(1975, 3, 8, 1, 0, 0), false), comm::kInvalidArgument);
    ASSERT_TRUE(dlg.GetTimeSent(sent));
    EXPECT_EQ(sent, time);
    const std::vector<std::string> sentAfter = NewRequests();
    EXPECT_FALSE(sentAfter.empty());
    for (const std::string& payload : sentAfter)
        EXPECT_EQ(payload.substr(0, 2), "K0");  // the year 1975 never goes out

    CSendTimeDlg lost(&unconnected);
    EXPECT_EQ(lost.SendTime(time, false), comm::kInvalidArgument);
    // The variable still holds the time from above, so only the return value says that this dialog
    // sent nothing.
    EXPECT_FALSE(lost.GetTimeSent(sent));
}

TEST_F(CommandDialogs, SendTimeTellsTheUserOnlyWhenAsked)
{
    plat::testing::MessageBoxRecorder boxes;
    CSendTimeDlg dlg(&device);
    EXPECT_EQ(dlg.SendTime(Local(2025, 3, 7, 14, 5, 9), false), comm::kOk);
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(dlg.SendTime(Local(2025, 3, 7, 14, 5, 9), true), comm::kOk);
    recorder.SetFaults({.busyCommand = "K0"});
    EXPECT_EQ(dlg.SendTime(Local(2025, 3, 7, 14, 5, 9), true), comm::kDeviceBusy);
    // Three sends give two boxes, as the first was silent. ASSERT protects the indexing below.
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Datum, Uhrzeit gesendet!");
    EXPECT_EQ(boxes.Boxes()[0].type & MB_ICONMASK, MB_ICONINFORMATION);
    EXPECT_EQ(boxes.Boxes()[1].text, "Senden von Datum, Uhrzeit fehlgeschlagen!");
    EXPECT_EQ(boxes.Boxes()[1].type & MB_ICONMASK, MB_ICONEXCLAMATION);
}

TEST_F(CommandDialogs, FetchIdentificationReturnsTheAnswerText)
{
    CReadIdentificationDlg dlg(&device);
    // A marker text: success must replace it, and a failed fetch must leave it alone.
    std::string answer = "old";
    ASSERT_EQ(dlg.FetchIdentification(answer), comm::kOk);
    EXPECT_EQ(NewRequests(), std::vector<std::string>{"G00000"});
    EXPECT_EQ(answer, "g00062" + IdentifiedRecorder().identification);

    recorder.SetFaults({.busyCommand = "G0"});
    answer = "old";
    EXPECT_EQ(dlg.FetchIdentification(answer), comm::kDeviceBusy);
    EXPECT_EQ(answer, "old");
    CReadIdentificationDlg lost(&unconnected);
    // Without a connection the fetch reports kNotSupported, where SendTime reports
    // kInvalidArgument.
    EXPECT_EQ(lost.FetchIdentification(answer), kNotSupported);
    EXPECT_EQ(answer, "old");
}

TEST(StartTimeDialogs, OpenAtThePresentAndGiveTheTimesOfTheirFields)
{
    plat::SetGuiThread();
    // The clock stands at 42 seconds past the minute; the fields hold no seconds, so the times
    // read back end in 0.
    const ScopedClock clock(Local(2023, 2, 28, 10, 15, 42));
    CStartTimeDlg start;
    DateRow shown;
    // The view records what the dialog opened with before it changes the minute, so that both the
    // default and the edited value can be checked.
    const ScopedView startView("CStartTimeDlg", [&](CModalDialog& dlg) {
        shown = static_cast<CStartTimeDlg&>(dlg).m_Start;
        static_cast<CStartTimeDlg&>(dlg).m_Start.minute = "45";
        return CModalDialog::kIdOk;
    });
    ASSERT_EQ(start.DoModal(), CModalDialog::kIdOk);
    EXPECT_EQ(shown.day + "." + shown.month + "." + shown.year + " " + shown.hour + ":" + shown.minute,
              "28.2.2023 10:15");
    std::time_t time = 0;
    ASSERT_TRUE(start.GetStartTime(time));
    EXPECT_EQ(time, Local(2023, 2, 28, 10, 45, 0));

    CStartEndTimeDlg period;
    const ScopedView periodView("CStartEndTimeDlg", [](CModalDialog&) { return CModalDialog::kIdOk; });
    ASSERT_EQ(period.DoModal(), CModalDialog::kIdOk);
    std::time_t from = 0, to = 0;
    ASSERT_TRUE(period.GetStartEndTime(from, to));
    EXPECT_EQ(from, Local(2023, 2, 28, 10, 15, 0));
    // Left untouched, the end lies seven days after the start: 28 February 2023 10:15 leads to 7
    // March 10:15, across the month's end.
    EXPECT_EQ(to, Local(2023, 3, 7, 10, 15, 0));
}

TEST(StartTimeDialogs, FieldsThatNameNoTimeGiveNone)
{
    struct Case {
        // The order of the texts is day, hour, minute, month, year. 29 February passes for 2024
        // but not for 2023, and 24 hours or 60 minutes are refused instead of rolling over into
        // the next day or hour.
        DateRow row;
        bool valid;
    } const cases[] = {
        {{"29", "10", "15", "2", "2024"}, true},
        {{" 7", "+9", "05", "12", "2030"}, true},  // read as atoi would
        {{"29", "10", "15", "2", "2023"}, false},
        {{"31", "10", "15", "4", "2024"}, false},
        {{"1", "24", "0", "1", "2024"}, false},
        {{"1", "0", "60", "1", "2024"}, false},
        {{"x", "10", "15", "2", "2024"}, false},  // day 0
        {{"1", "10", "15", "13", "2024"}, false},
    };
    for (const Case& c : cases) {
        CStartEndTimeDlg dlg;
        dlg.m_Start = c.row;
        // With the same row at both ends, the period is valid exactly when the single time is.
        dlg.m_End = c.row;
        std::time_t start = 0, end = 0;
        EXPECT_EQ(dlg.m_Start.Get(start), c.valid) << c.row.day << "." << c.row.month << "." << c.row.year;
        EXPECT_EQ(dlg.GetStartEndTime(start, end), c.valid) << c.row.day;
        CStartTimeDlg single;
        single.m_Start = c.row;
        EXPECT_EQ(single.GetStartTime(start), c.valid) << c.row.day;
    }
    // An end before the start is the dialog's to accept.
    CStartEndTimeDlg reversed;
    reversed.m_Start = {"2", "10", "0", "1", "2024"};
    reversed.m_End = {"1", "10", "0", "1", "2024"};
    std::time_t start = 0, end = 0;
    ASSERT_TRUE(reversed.GetStartEndTime(start, end));
    EXPECT_LT(end, start);
}

TEST(CommandDialogViews, EachDialogShowsTheViewOfItsClassOnTheGuiThreadOnly)
{
    plat::SetGuiThread();
    FakeDevice device(nullptr);
    std::vector<std::unique_ptr<CModalDialog>> dialogs;
    dialogs.push_back(std::make_unique<CMeasureDlg>(&device));
    dialogs.push_back(std::make_unique<CKalibrateDlg>(&device));
    dialogs.push_back(std::make_unique<CProfiBusAdrDlg>(&device));
    dialogs.push_back(std::make_unique<CSendFirmwareDlg>(&device));
    dialogs.push_back(std::make_unique<CSendTimeDlg>(&device));
    dialogs.push_back(std::make_unique<CReadIdentificationDlg>(&device));
    dialogs.push_back(std::make_unique<CStartTimeDlg>());
    dialogs.push_back(std::make_unique<CStartEndTimeDlg>());
    for (const auto& dlg : dialogs) {
        const std::string name = dlg->ClassName();
        EXPECT_EQ(dlg->DoModal(), CModalDialog::kIdCancel) << name;  // no view
        int shown = 0;
        const ScopedView view(dlg->ClassName(), [&](CModalDialog& shownDlg) {
            EXPECT_EQ(&shownDlg, dlg.get());
            return ++shown, 7;  // any other end counts as cancel
        });
        EXPECT_EQ(dlg->DoModal(), CModalDialog::kIdCancel) << name;
        EXPECT_EQ(shown, 1) << name;
        int offThread = 0;
        // Joined at once, so offThread is written before it is read. The view is still registered,
        // yet the count stays at 1.
        std::thread([&] { offThread = dlg->DoModal(); }).join();
        EXPECT_EQ(offThread, CModalDialog::kIdCancel) << name;
        EXPECT_EQ(shown, 1) << name;  // no window off the user-interface thread
    }
    EXPECT_EQ(CMeasureDlg(&device).GetDevice(), &device);
}
