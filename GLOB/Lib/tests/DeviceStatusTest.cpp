/*
 * Checks how a recorder's status is read and shown. The first tests feed text or head bytes to the
 * status classes and the dialog without a device; the DeviceStatus tests fetch the status from the
 * simulated recorder over the serial link, change its state with start and stop commands, and then
 * inject transfer faults. The last test covers which thread may show the dialog's view.
 */
#include "DeviceLink.h"
#include "FakeDevice.h"

#include "COMM/core/CommResults.h"
#include "Lib/connection/DeviceAccess.h"
#include "Lib/entry/Resources.h"
#include "Lib/status/DeviceStateDlg.h"
#include "Lib/status/KorQStatus.h"
#include "Lib/status/StatusStrings.h"
#include "PLATFORM/files/MemFile.h"
#include "PLATFORM/sync/Thread.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

using namespace korqdev;
using devtest::DeviceLink;
using devtest::FakeDevice;

namespace {

MeasStateTp StateOf(const std::string& text)
{
    CMemFile file(text.data(), uint32_t(text.size()));
    return KorQStatusSerial(file).GetMeasState();
}

using DeviceStatus = DeviceLink;

}  // namespace

TEST(KorQStatusSerial, ReadsTheMeasuringState)
{
    // Section names match in either case, values do not, and CR, LF or both end a line. A missing
    // section, key or usable value gives msUnknown, not an error.
    struct Case {
        const char* text;
        MeasStateTp state;
    } const cases[] = {
        {"[DeviceStatus]\r\nMeasState=Running\r\n", msRunning},
        {"[DeviceStatus]\rMeasState=Waiting\r", msWaiting},  // CR line ends
        {"[DeviceStatus]\nMeasState=NotStarted\n", msNotStarted},
        {"[devicestatus]\r\nMeasState=Stopped\r\n", msStopped},
        {"[DeviceStatus]\r\nMeasState=running\r\n", msUnknown},  // values are case-sensitive
        {"[DeviceStatus]\r\nBuffer=Full\r\n", msUnknown},
        {"MeasState=Running\r\n", msUnknown},
        {"", msUnknown},
        {"[DeviceStatus]\r\nMeasState=\x01\xFF[\r\n", msUnknown},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StateOf(c.text), c.state) << c.text;
}

TEST(KorQStatusPB, TakesTheStateFromTheHeadsFirstByte)
{
    // Only the bits 0x0C decide: both set is running, 0x04 alone waiting, 0x08 alone stopped. 0xF3
    // has every bit but these two, so it reads like 0x00 as not started.
    const std::pair<uint8_t, MeasStateTp> cases[] = {
        {0x0C, msRunning}, {0x04, msWaiting}, {0x08, msStopped}, {0x00, msNotStarted}, {0xF3, msNotStarted}};
    for (const auto& [head0, state] : cases) {
        const uint8_t head[9] = {head0};
        EXPECT_EQ(KorQStatusPB(head).GetMeasState(), state) << int(head0);
    }
}

TEST(DeviceStateDlg, ShowsEveryKeyOrTheDashLine)
{
    const std::string dash = LoadResString(kStrNoValue);
    CDeviceStateDlg dialog(nullptr);
    dialog.Fill("[DeviceStatus]\rMeasRecordingType=Interval\rMeasState=Waiting\rBuffer=Overrun\r"
                "OldestMeasValue=01.03.2025\rNewestMeasValue=\rNrOfPossibleEntries=1000\r"
                "NrOfUsedEntries=12\rMeasCapacity=90061\r");
    // The literal is split because a hex escape takes all hex digits that follow, and the b and e
    // of the next word are such digits.
    EXPECT_EQ(dialog.GetField(CDeviceStateDlg::kRecordingType), "Messung \xFC" "ber Zeitintervall");
    EXPECT_EQ(dialog.GetField(CDeviceStateDlg::kMeasState), "Wartend bis Zeitbedingung erf\xFCllt");
    EXPECT_EQ(dialog.GetField(CDeviceStateDlg::kBuffer), "Puffer \xFC" "bergelaufen");
    EXPECT_EQ(dialog.GetField(CDeviceStateDlg::kOldest), "01.03.2025");
    // The key is in the text but its value is empty, which shows the same dash as a missing key.
    EXPECT_EQ(dialog.GetField(CDeviceStateDlg::kNewest), dash);
    EXPECT_EQ(dialog.GetField(CDeviceStateDlg::kPossibleEntries), "1000");
    EXPECT_EQ(dialog.GetField(CDeviceStateDlg::kUsedEntries), "12");
    // 90061 s is 86400 + 3600 + 60 + 1, so each unit appears once.
    EXPECT_EQ(dialog.GetField(CDeviceStateDlg::kCapacity), "1 T 1 h 1 m 1 s");

    // Unknown values, another case and a missing capacity.
    dialog.Fill("[DeviceStatus]\r\nMeasState=running\r\nBuffer=Normal\r\nMeasRecordingType=Other\r\n");
    EXPECT_EQ(dialog.GetField(CDeviceStateDlg::kMeasState), dash);
    EXPECT_EQ(dialog.GetField(CDeviceStateDlg::kBuffer), "OK");
    EXPECT_EQ(dialog.GetField(CDeviceStateDlg::kRecordingType), dash);
    EXPECT_EQ(dialog.GetField(CDeviceStateDlg::kCapacity), dash);
}

TEST(DeviceStateDlg, FormatsTheCapacity)
{
    // Units that are zero are left out, and the blank after a unit stays when no seconds follow,
    // as in 3600 giving "1 h ". Zero seconds give an empty text, not a dash.
    const std::pair<uint32_t, const char*> cases[] = {
        {90061, "1 T 1 h 1 m 1 s"}, {3600, "1 h "}, {0, ""}, {59, "59 s"}, {86400 + 60, "1 T 1 m "}};
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(CDeviceStateDlg::FormatCapacity(seconds), text) << seconds;
}

TEST_F(DeviceStatus, ReceivesTheStatusWithAndWithoutABuffer)
{
    ASSERT_EQ(conn->StartMeasuring(nullptr, nullptr), comm::kOk);
    FakeDevice device(conn);
    CDeviceStateDlg dialog(&device);
    ASSERT_EQ(dialog.ReceiveStatus(nullptr, false), comm::kOk);
    EXPECT_EQ(dialog.GetField(CDeviceStateDlg::kMeasState), "Messung l\xE4uft");
    EXPECT_EQ(dialog.GetField(CDeviceStateDlg::kRecordingType), "Messung gestarted");

    CGlbMem out;
    // The status is appended to what the buffer holds, so this text must still stand in front of
    // it afterwards.
    out.AddTail("TimeToSet:", 10);
    ASSERT_EQ(conn->StopMeasuring(false), comm::kOk);
    ASSERT_EQ(dialog.ReceiveStatus(&out, true), comm::kOk);
    const std::string text(reinterpret_cast<const char*>(out.GetPtr()), out.GetSize());
    EXPECT_EQ(text.rfind("TimeToSet:[DeviceStatus]", 0), 0u);
    EXPECT_EQ(dialog.GetField(CDeviceStateDlg::kMeasState), "Messung angehalten");

    // A failed fetch leaves the fields as they were.
    recorder.SetFaults({.transfer = sim::TransferFault::kHeaderType});
    EXPECT_NE(dialog.ReceiveStatus(nullptr, false), comm::kOk);
    EXPECT_EQ(dialog.GetField(CDeviceStateDlg::kMeasState), "Messung angehalten");
}

TEST_F(DeviceStatus, GetLastStatusAsksTheRecorder)
{
    KorQStatus* status = nullptr;
    ASSERT_EQ(conn->StartMeasuring(nullptr, nullptr), comm::kOk);
    ASSERT_EQ(conn->GetLastStatus(&status), comm::kOk);
    // The caller owns the status object that GetLastStatus hands out.
    std::unique_ptr<KorQStatus> owned(status);
    EXPECT_EQ(owned->GetMeasState(), msRunning);

    recorder.SetFaults({.transfer = sim::TransferFault::kHeaderLength});
    EXPECT_NE(conn->GetLastStatus(&status), comm::kOk);
    // The failed call also hands out an object, one with an unknown state, and reset takes it over
    // while deleting the first.
    owned.reset(status);
    EXPECT_EQ(owned->GetMeasState(), msUnknown);
}

TEST(DeviceStateDlg, ShowsItsViewOnlyOnTheGuiThread)
{
    CDeviceStateDlg dialog(nullptr);
    EXPECT_EQ(dialog.DoModal(), 2);  // no view
    int shown = 0;
    // The lambda counts its calls and returns 1, so a result of 1 shows that the view ran and 2
    // that it did not.
    CDeviceStateDlg::SetView([&](CDeviceStateDlg&) { return ++shown, 1; });
    plat::SetGuiThread();
    EXPECT_EQ(dialog.DoModal(), 1);
    int elsewhere = 0;
    std::thread([&] { elsewhere = dialog.DoModal(); }).join();
    EXPECT_EQ(elsewhere, 2);
    EXPECT_EQ(shown, 1);
    // The view is shared by all dialogs of the class and refers to the local counter, so it must
    // be removed before the test ends.
    CDeviceStateDlg::SetView({});
}
