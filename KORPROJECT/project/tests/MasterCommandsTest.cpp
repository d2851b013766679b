// The master's commands given to all devices: one question for all of them,
// the first failure ends the walk, the clocks set with the time that has
// passed, the display of all devices, and the "Befehle" popup's enabling.

#include "CommandTestSupport.h"
#include "RecorderProject.h"

#include "KORPROJECT/project/CommandIds.h"
#include "KORPROJECT/project/ProjectStrings.h"
#include "KORPROJECT/project/TransferTiming.h"
#include "Lib/commands/ParameterTexts.h"
#include "Lib/dialogs/StartTimeDlg.h"
#include "Lib/device/KorDevice.h"
#include "PLATFORM/command/Menu.h"
#include "PLATFORM/time/Clock.h"
#include "WVS/memory/GlbMem.h"

#include <cstdio>

namespace cmdtest {
namespace {

using namespace nvproject;

ProjectUi::ClockChoice SendCurrentTime()
{
    ProjectUi::ClockChoice choice;
    choice.send = true;
    choice.button = ProjectUi::kSendCurrentTime;
    return choice;
}

class MasterCommandsTest : public RecorderProject {
protected:
    ~MasterCommandsTest() override { SetTickCount(nullptr); }
};

// The first device asks for the start time; the second takes the same answer
// from the parameter text, silently.
TEST_F(MasterCommandsTest, OneQuestionServesAllDevices)
{
    AddRecorderDevice(*master, "A");
    AddRecorderDevice(*master, "B");
    std::time_t start = 0;
    ASSERT_TRUE(korqdev::LocalTime(2030, 6, 1, 8, 15, 0, start));
    int asked = 0;
    const ScopedView startView("CStartTimeDlg", [&](CModalDialog& dlg) {
        ++asked;
        static_cast<CStartTimeDlg&>(dlg).m_Start.Set(start);
        return CModalDialog::kIdOk;
    });
    EXPECT_TRUE(Command(*master, kIdStartAtTime));
    EXPECT_EQ(asked, 1);
    const std::vector<std::string> expected{"M3001401062030081500"};
    EXPECT_EQ(RequestsStartingWith(Line(0).recorder, "M3"), expected);
    EXPECT_EQ(RequestsStartingWith(Line(1).recorder, "M3"), expected);
    EXPECT_TRUE(boxes.Boxes().empty());
}

// What each device is given: the flag silent from the second device on, one
// parameter text for all; continuing past failures only when asked to.
TEST_F(MasterCommandsTest, ExecuteOnAllDevicesSharesOneText)
{
    AddPlainDevice(*master, "A");
    AddPlainDevice(*master, "B");
    AddPlainDevice(*master, "C");
    struct Call {
        KorDevice* device;
        CommCmdTp code;
        bool silent;
        CGlbMem* text;
    };
    std::vector<Call> calls;
    const NvMaster::DeviceCommand failing = [&](KorDevice& device, CommCmdTp code, bool silent, CGlbMem* text) {
        calls.push_back({&device, code, silent, text});
        return uint32_t(0x10005);
    };
    EXPECT_EQ(master->ExecuteOnAllDevices(failing, cmdStartAtTime, false), 0x10005u);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_FALSE(calls[0].silent);

    calls.clear();
    EXPECT_EQ(master->ExecuteOnAllDevices(failing, cmdStartAtTime, true), 0u);
    ASSERT_EQ(calls.size(), 3u);
    std::vector<NvComponent*> nodes;
    master->CollectByClass(&NvDevice::runtimeClass, nodes);
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].device, static_cast<NvDevice*>(nodes[i])->GetDevice());
        EXPECT_EQ(calls[i].code, cmdStartAtTime);
        EXPECT_EQ(calls[i].silent, i > 0);
        EXPECT_NE(calls[i].text, nullptr);
        EXPECT_EQ(calls[i].text, calls[0].text);
    }
}

// The first device fails: its text under the command's, the next device untouched.
TEST_F(MasterCommandsTest, TheFirstFailureEndsTheWalk)
{
    AddPlainDevice(*master, "ohne Verbindung");
    AddRecorderDevice(*master, "B");
    EXPECT_TRUE(Command(*master, kIdStartRecording));
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    const std::string prefix = LoadString(kStrStartFailed) + ":\n";
    EXPECT_EQ(boxes.Boxes()[0].text.compare(0, prefix.size(), prefix), 0) << boxes.Boxes()[0].text;
    EXPECT_TRUE(Line(0).recorder.Requests().empty());
}

// A device in the middle fails: the message names it before the code's text;
// the device before it got the command, the one after it nothing.
TEST_F(MasterCommandsTest, TheMessageNamesTheDeviceThatFailed)
{
    struct Case {
        uint32_t command;
        uint32_t context;
    } const cases[] = {
        {kIdStartRecording, kStrStartFailed},
        {kIdStopAndClear, kStrStopClearFailed},
        {kIdSetAllClocks, kStrSetTimeFailed},
    };
    AddRecorderDevice(*master, "A");
    AddPlainDevice(*master, "ohne Verbindung");
    AddRecorderDevice(*master, "C");
    ui.clock = SendCurrentTime();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const size_t shown = boxes.Boxes().size();
        const size_t firstBefore = Line(0).recorder.Requests().size();
        EXPECT_TRUE(Command(*master, c.command));
        ASSERT_EQ(boxes.Boxes().size(), shown + 1);
        const std::string& text = boxes.Boxes().back().text;
        const std::string prefix = LoadString(c.context) + ":\nohne Verbindung: ";
        EXPECT_EQ(text.compare(0, prefix.size(), prefix), 0) << text;
        EXPECT_GT(text.size(), prefix.size());
        EXPECT_GT(Line(0).recorder.Requests().size(), firstBefore);
        EXPECT_TRUE(Line(1).recorder.Requests().empty());
    }
}

// A start time not chosen (0x40010) shows no message on the master either.
TEST_F(MasterCommandsTest, ACancelledStartTimeShowsNothing)
{
    AddRecorderDevice(*master, "A");
    AddRecorderDevice(*master, "B");
    EXPECT_TRUE(Command(*master, kIdStartAtTime));  // no view: closed without a choice
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_TRUE(RequestsStartingWith(Line(0).recorder, "M3").empty());
    EXPECT_TRUE(Line(1).recorder.Requests().empty());
}

std::string SetTimeRequest(std::time_t time)
{
    const plat::CivilTime t = plat::LocalCivil(time);
    char text[32];
    std::snprintf(text, sizeof text, "K00014%02d%02d%04d%02d%02d%02d", t.day, t.month, t.year, t.hour, t.minute,
                  t.second);
    return text;
}

// Opening each device takes 4 s on a tick about to wrap: each device gets
// the chosen time plus the whole seconds passed since the dialog closed.
TEST_F(MasterCommandsTest, ClocksGetTheChosenTimePlusTheTimePassed)
{
    AddRecorderDevice(*master, "A");
    AddRecorderDevice(*master, "B");
    uint32_t tick = 0xFFFFF000;
    SetTickCount([&] { return std::exchange(tick, tick + 4000); });
    ui.clock = {true, ProjectUi::kSendChosenTime, "2026", "6", "1", "12", "0"};
    std::time_t chosen = 0;
    ASSERT_TRUE(korqdev::LocalTime(2026, 6, 1, 12, 0, 0, chosen));
    EXPECT_TRUE(Command(*master, kIdSetAllClocks));
    EXPECT_EQ(RequestsStartingWith(Line(0).recorder, "K"), std::vector<std::string>{SetTimeRequest(chosen + 4)});
    EXPECT_EQ(RequestsStartingWith(Line(1).recorder, "K"), std::vector<std::string>{SetTimeRequest(chosen + 8)});
    EXPECT_TRUE(boxes.Boxes().empty());

    // The PC's time; nothing at all without the send flag.
    plat::SetClock([] { return std::time_t(1780315200); });
    ui.clock = SendCurrentTime();
    tick = 0;
    EXPECT_TRUE(Command(*master, kIdSetAllClocks));
    EXPECT_EQ(RequestsStartingWith(Line(0).recorder, "K").back(), SetTimeRequest(1780315200 + 4));
    ui.clock = {};
    const size_t before = Line(0).recorder.Requests().size();
    EXPECT_TRUE(Command(*master, kIdSetAllClocks));
    EXPECT_EQ(Line(0).recorder.Requests().size(), before);
    plat::SetClock(nullptr);
}

TEST_F(MasterCommandsTest, AFailedClockIsReported)
{
    AddPlainDevice(*master, "ohne Verbindung");
    ui.clock = SendCurrentTime();
    EXPECT_TRUE(Command(*master, kIdSetAllClocks));
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    const std::string prefix = LoadString(kStrSetTimeFailed) + ":\n";
    EXPECT_EQ(boxes.Boxes()[0].text.compare(0, prefix.size(), prefix), 0) << boxes.Boxes()[0].text;
}

TEST_F(MasterCommandsTest, AllMeasuredValuesNeedASavedProjectWithDevices)
{
    document.path.clear();
    EXPECT_TRUE(Command(*master, kIdShowAllValues));
    document.path = tmp.File("Proj.prj");
    EXPECT_TRUE(Command(*master, kIdShowAllValues));
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(boxes.Boxes()[0].text, LoadString(kStrSaveProjectFirst));
    EXPECT_EQ(boxes.Boxes()[0].type, MB_ICONINFORMATION);
    EXPECT_EQ(boxes.Boxes()[1].text, LoadString(kStrNoDevices));
    EXPECT_EQ(boxes.Boxes()[1].type, MB_ICONEXCLAMATION);
    EXPECT_TRUE(ui.displays.empty());

    NvDevice& first = AddPlainDevice(*master, "A");
    NvDevice& second = AddPlainDevice(*master, "B");
    EXPECT_TRUE(Command(*master, kIdShowAllValues));
    ASSERT_EQ(ui.displays.size(), 1u);
    EXPECT_EQ(ui.displays[0].handles, (std::vector<uint32_t>{first.GetDeviceHandle(), second.GetDeviceHandle()}));
    EXPECT_EQ(ui.displays[0].layout, ProjectFolder() + "/MASTER.lay");
}

// Asked through its first command, the "Befehle" popup is greyed as a whole
// while the transfer runs; the item itself keeps its state.
TEST_F(MasterCommandsTest, TheCommandsPopupFollowsTheTransfer)
{
    CMenu* items = master->GetContextMenu()->GetSubMenu(0);
    ASSERT_NE(items, nullptr);
    constexpr int kCommandsPopup = 3;
    ASSERT_EQ(items->GetMenuString(kCommandsPopup), "Befehle");
    RecordedCmdUI popup(kIdSetAllClocks);
    popup.m_pMenu = items;
    popup.m_pSubMenu = items->GetSubMenu(kCommandsPopup);
    popup.m_nIndex = kCommandsPopup;
    RecordedCmdUI item(kIdSetAllClocks);

    std::string folder;
    ASSERT_EQ(master->StartDataTransfer(0, folder), 0u);
    UpdateCmdUI(*master, popup);
    UpdateCmdUI(*master, item);
    EXPECT_EQ(items->GetMenuState(kCommandsPopup) & (MF_GRAYED | MF_DISABLED), MF_GRAYED | MF_DISABLED);
    EXPECT_EQ(item.enabled, std::nullopt);
    devices->stopResult = 0;
    ASSERT_EQ(master->StopDataTransfer(), 0u);
    UpdateCmdUI(*master, popup);
    EXPECT_EQ(items->GetMenuState(kCommandsPopup) & (MF_GRAYED | MF_DISABLED), 0u);

    for (uint32_t id : {kIdStartRecording, kIdStartAtTime, kIdStartInInterval, kIdStopRecording, kIdStopAndClear,
                        kIdShowAllValues}) {
        RecordedCmdUI other(id);
        UpdateCmdUI(*master, other);
        EXPECT_EQ(other.enabled, true) << id;
    }
}

}  // namespace
}  // namespace cmdtest
