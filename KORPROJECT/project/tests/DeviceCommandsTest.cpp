// The device node's commands: the library's commands with their messages,
// the parameter files, the connection and transfer settings, the display of
// measured values, and which items are enabled when.

#include "CommandTestSupport.h"
#include "RecorderProject.h"

#include "KORPROJECT/project/CommandIds.h"
#include "KORPROJECT/project/NvNode.h"
#include "KORPROJECT/project/ProjectStrings.h"
#include "Lib/conncfg/ConnectionCfg.h"
#include "Lib/dialogs/StartTimeDlg.h"
#include "Lib/device/KorDevice.h"
#include "PLATFORM/command/Menu.h"
#include "PLATFORM/command/MenuCmdUI.h"
#include "PLATFORM/profile/PrivateProfile.h"
#include "PLATFORM/testing/TempDir.h"
#include "PLATFORM/time/Clock.h"
#include "VASKO32/config/CfgFrame.h"
#include "VASKO32/config/XCfgManager.h"

#include <filesystem>
#include <functional>
#include <utility>

namespace cmdtest {
namespace {

using namespace nvproject;
using plat::testing::TempDir;

// Runs a device node's commands through the fixture's Command and UpdateCmdUI helpers and checks
// what a user would notice: message texts, dialogs, the document's modified flag and greyed items.
// Message boxes collect in boxes and dialog requests in ui.asked for the length of a test, so
// later checks count on from what earlier commands left there. An empty ui.chosenFile or
// ui.editedInfo acts as a cancelled dialog, a filled one as OK. The derived fixtures add a
// parameter file or a running transfer, and SettingsFrame replaces the settings window through the
// default frame factory of XCfgManager.
class DeviceCommandsTest : public RecorderProject {
protected:
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const auto& box : boxes.Boxes())
            texts.push_back(box.text);
        return texts;
    }
};

// A recorder that answers: the success texts, none for a restart, and none
// at all for a start time the user did not choose.
TEST_F(DeviceCommandsTest, LibraryCommandsShowTheirSuccess)
{
    NvDevice& node = AddRecorderDevice(*master, "A");
    const struct {
        uint32_t id;
        const char* text;  // null: no message
    } cases[] = {
        {kIdStartRecording, "Die Messung wurde gestartet!"},
        {kIdStopRecording, "Die Messung wurde gestoppt!"},
        {kIdStopAndClear, "Die Messung wurde gestoppt und der Puffer gel\xF6scht!"},
        {kIdRestart, nullptr},
        {kIdStartAtTime, nullptr},  // no view: the start-time dialog is closed without a choice
    };
    for (const auto& c : cases) {
        // The boxes of earlier commands stay in the list, so the old size marks where this
        // command's messages begin. For kIdStopRecording it is 1, and the slice holds only the
        // stop text.
        const size_t before = boxes.Boxes().size();
        EXPECT_TRUE(Command(node, c.id)) << c.id;
        const std::vector<std::string> texts = Texts();
        const std::vector<std::string> shown(texts.begin() + std::ptrdiff_t(before), texts.end());
        // The whole slice is compared, so a second box fails the check as much as a missing one,
        // and a null text demands that no box came up.
        EXPECT_EQ(shown, c.text ? std::vector<std::string>{c.text} : std::vector<std::string>{}) << c.id;
    }
    EXPECT_FALSE(document.IsModified());
}

// A device without a connection fails every library command: the library's
// text under the command's text, no success message.
TEST_F(DeviceCommandsTest, LibraryCommandsShowTheirFailureUnderTheirText)
{
    NvDevice& node = AddPlainDevice(*master, "A");
    // The three start commands share one context text, so the message does not tell them apart.
    const struct {
        uint32_t id;
        uint32_t context;
    } cases[] = {
        {kIdSendTime, kStrSetTimeFailed},
        {kIdDeviceState, kStrStateFailed},
        {kIdIdentification, kStrIdentificationFailed},
        {kIdStopRecording, kStrStopFailed},
        {kIdStopAndClear, kStrStopClearFailed},
        {kIdStartRecording, kStrStartFailed},
        {kIdStartAtTime, kStrStartFailed},
        {kIdStartInInterval, kStrStartFailed},
        {kIdRestart, kStrRestartFailed},
        {kIdReceiveParameters, kStrReceiveParametersFailed},
        {kIdSendParameters, kStrSendParametersFailed},
    };
    for (const auto& c : cases) {
        const size_t before = boxes.Boxes().size();
        // Command returns true for a failed command too: the result says that the node handled it,
        // and the failure shows only in the message box.
        EXPECT_TRUE(Command(node, c.id)) << c.id;
        // This must be an ASSERT, because back() below needs a box, and it must be the one of this
        // command.
        ASSERT_EQ(boxes.Boxes().size(), before + 1) << c.id;
        const std::string prefix = LoadString(c.context) + ":\n";
        const std::string& text = boxes.Boxes().back().text;
        EXPECT_EQ(text.compare(0, prefix.size(), prefix), 0) << text;
        // Something must follow the prefix, namely the library's reason. Its wording is left open
        // here.
        EXPECT_GT(text.size(), prefix.size()) << c.id;
    }
    EXPECT_FALSE(document.IsModified());  // a failed receive changes nothing
}

// Closing the start-time dialog without a choice (0x40010) is no failure.
TEST_F(DeviceCommandsTest, ACancelledStartTimeShowsNothing)
{
    NvDevice& node = AddRecorderDevice(*master, "A");
    // The callback below captures the counter by reference, so the counter is declared first and
    // outlives it.
    int asked = 0;
    const ScopedView cancel("CStartTimeDlg", [&](CModalDialog&) {
        ++asked;
        return CModalDialog::kIdCancel;
    });
    EXPECT_TRUE(Command(node, kIdStartAtTime));
    // One call proves that the dialog did come up, so the silence checked next results from the
    // cancel and not from a command that did nothing.
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(boxes.Boxes().empty());
    // No request beginning with M3 reached the recorder, so the cancel took hold before one was
    // sent.
    EXPECT_TRUE(RequestsStartingWith(Line(0).recorder, "M3").empty());
}

// The send comes first to give the recorder parameters that it can return; without it the receive
// fails, as the next test shows. Sending leaves the project unmarked, receiving marks it.
TEST_F(DeviceCommandsTest, ReceivedParametersMarkTheProject)
{
    NvDevice& node = AddRecorderDevice(*master, "A");
    EXPECT_TRUE(Command(node, kIdSendParameters));
    EXPECT_FALSE(document.IsModified());
    EXPECT_TRUE(Command(node, kIdReceiveParameters));
    EXPECT_TRUE(document.IsModified());
    ASSERT_EQ(boxes.Boxes().size(), 1u);  // the library asks whether to take the parameters
    // Only the first 22 characters are compared, which end with the "v"; the rest of the question
    // is left open.
    EXPECT_EQ(boxes.Boxes()[0].text.compare(0, 22, "Die Parameter wurden v"), 0);
}

// A recorder that holds no parameters: the user reads why, and the device
// and the project stay as they were.
TEST_F(DeviceCommandsTest, NoParametersOnTheRecorderSaysSoAndChangesNothing)
{
    NvDevice& node = AddRecorderDevice(*master, "A");
    EXPECT_TRUE(Command(node, kIdReceiveParameters));
    ASSERT_EQ(boxes.Boxes().size(), 1u);  // no question: there is nothing to take
    const std::string& text = boxes.Boxes()[0].text;
    const std::string context = LoadString(kStrReceiveParametersFailed) + ":\n";
    EXPECT_EQ(text.compare(0, context.size(), context), 0) << text;
    // The library's reason has to appear somewhere behind the context text, not at a fixed place.
    EXPECT_NE(text.find("The parameter text is empty or holds no parameter"), std::string::npos) << text;
    EXPECT_FALSE(document.IsModified());
    ASSERT_NE(node.GetDevice(), nullptr);
    // A receive that cleared the channel list before it noticed the empty answer would show up
    // here as a count other than 141.
    EXPECT_EQ(node.GetDevice()->GetActiveChannelList()->size(), 141u);
}

// Gives each test a plain device. The node is a reference and has to be bound in the constructor,
// so the base class must have master ready by then; its SetUp would come too late.
class ParameterFileTest : public DeviceCommandsTest {
protected:
    ParameterFileTest() : node(AddPlainDevice(*master, "A")) {}

    // A parameter file whose connection goes to COM 7.
    std::string OtherFile()
    {
        KorDevice other;
        const std::string file = tmp.File("other.kqd");
        // Export reports success with a nonzero value. It writes the file first, and the two calls
        // below then replace single entries, so the rest stays as the library writes it.
        EXPECT_NE(other.Export(file), 0);
        EXPECT_TRUE(plat::WritePrivateProfileString(CConnectionCfg::kSection, "Connection", "2", file));
        EXPECT_TRUE(plat::WritePrivateProfileString(CConnectionCfg::kSection, "PortNr", "7", file));
        return file;
    }
    // The filter is a pair of description and pattern split by bars and closed by a double bar.
    // The tests expect it at the end of each entry in ui.asked.
    const std::string kFilter = "Dateityp KORVEN Q (*.kqd)|*.kqd||";
    NvDevice& node;
};

// Runs the same command twice, first with no file chosen and then with one, to show that a cancel
// leaves both the path and the flag alone.
TEST_F(ParameterFileTest, OpenImportsTheChosenFile)
{
    const std::string file = OtherFile();
    EXPECT_TRUE(Command(node, kIdOpenParameterFile));  // cancelled
    EXPECT_EQ(node.GetParameterFile(), "");
    EXPECT_FALSE(document.IsModified());
    ui.chosenFile = file;
    EXPECT_TRUE(Command(node, kIdOpenParameterFile));
    // The current parameter file stands between the two blanks after "open". It is empty both
    // times, since the cancelled first call stored no path.
    EXPECT_EQ(ui.asked, (std::vector<std::string>{"open  " + kFilter, "open  " + kFilter}));
    EXPECT_EQ(node.GetParameterFile(), file);
    // The "2" that OtherFile wrote comes back as the serial type, so the file's content reached
    // the device and not just its path the node.
    EXPECT_EQ(node.GetDevice()->GetConnectionCfg()->GetConnectionType(), ConnTypeSerial);
    EXPECT_TRUE(document.IsModified());
    EXPECT_TRUE(boxes.Boxes().empty());
}

// The path is stored only after a successful import, so a failed one leaves the node without a
// file and the project unmarked.
TEST_F(ParameterFileTest, AMissingFileIsReportedAndNotTaken)
{
    ui.chosenFile = tmp.File("missing.kqd");
    EXPECT_TRUE(Command(node, kIdOpenParameterFile));
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    // Only the leading 14 characters are fixed; what follows them is not checked.
    EXPECT_EQ(boxes.Boxes()[0].text.compare(0, 14, "Systemfehler::"), 0) << boxes.Boxes()[0].text;
    EXPECT_EQ(node.GetParameterFile(), "");
    EXPECT_FALSE(document.IsModified());
}

// Plain "Speichern" without a path of this system acts as "Speichern unter...".
TEST_F(ParameterFileTest, SaveWithoutAPathOfItsOwnAsksForOne)
{
    node.SetParameterFile("C:\\Mess\\alt.kqd");
    EXPECT_TRUE(Command(node, kIdSaveParameterFile));  // cancelled
    EXPECT_EQ(node.GetParameterFile(), "C:\\Mess\\alt.kqd");
    ui.chosenFile = tmp.File("saved.kqd");
    EXPECT_TRUE(Command(node, kIdSaveParameterFile));
    // Both dialogs were offered the old path, because the cancelled first one changed nothing. The
    // foreign path is no target for writing, yet it still serves as the suggestion.
    EXPECT_EQ(ui.asked, (std::vector<std::string>{"save C:\\Mess\\alt.kqd " + kFilter,
                                                  "save C:\\Mess\\alt.kqd " + kFilter}));
    EXPECT_EQ(node.GetParameterFile(), tmp.File("saved.kqd"));
    EXPECT_TRUE(std::filesystem::exists(tmp.File("saved.kqd")));

    // With the file removed, its return below proves that the second save really wrote it.
    std::filesystem::remove(tmp.File("saved.kqd"));
    EXPECT_TRUE(Command(node, kIdSaveParameterFile));  // its own path now: no dialog
    // The count stays at the two dialogs from before, so this save took the stored path directly.
    EXPECT_EQ(ui.asked.size(), 2u);
    EXPECT_TRUE(std::filesystem::exists(tmp.File("saved.kqd")));
    EXPECT_TRUE(boxes.Boxes().empty());
}

// A save that fails is reported, by "Speichern" as by "Speichern unter...".
TEST_F(ParameterFileTest, AFailedSaveIsReported)
{
    // The folders in this path do not exist, so the file cannot be created.
    const std::string unwritable = tmp.File("no/such/folder.kqd");
    node.SetParameterFile(unwritable);
    EXPECT_TRUE(Command(node, kIdSaveParameterFile));
    // Set only after the plain save. Had that one opened a dialog, it would have been cancelled
    // without a message, and the count of two boxes below would fail.
    ui.chosenFile = unwritable;
    EXPECT_TRUE(Command(node, kIdSaveParameterFileAs));
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    for (const auto& box : boxes.Boxes()) {
        EXPECT_EQ(box.text, "Die Parameter konnten nicht gespeichert werden!");
        EXPECT_EQ(box.type, MB_ICONSTOP | MB_OK);
    }
}

// The settings frame in place of the window: it closes when the test says so.
class SettingsFrame : public XCfgFrame, public XCfgFrameFactory {
public:
    // Registers the object as the default factory for as long as it lives; the destructor takes it
    // out again, so the manager keeps no pointer to a dead frame. It must be created before the
    // command that opens the settings.
    SettingsFrame() { XCfgManager::SetDefaultFrameFactory(this); }
    ~SettingsFrame() override { XCfgManager::SetDefaultFrameFactory(nullptr); }

    XCfgFrame* MakeFrame(XCfgManager*, XCfgData*, void*) override { return nullptr; }
    // Hands out the object itself, which stays owned by the test, and keeps the manager, which End
    // needs to detach the frame.
    XCfgFrame* MakeDeviceFrame(XCfgManager* manager, VkCfgDataMgr*, void*) override
    {
        m_manager = manager;
        return this;
    }
    void Start(const std::string&) override {}
    // Needs a preceding MakeDeviceFrame, since m_manager is null until then.
    void End() override
    {
        m_manager->SetHDlg(nullptr);
        m_manager->RemoveFrame(this);
    }
    void Expand(XCfgData*) override {}
    void Notify(XCfgData*) override {}
    void RemoveNode(XCfgData*) override {}
    void SetHelpFile(const std::string&) override {}
    void SetHelpID(uint32_t) override {}
    // Keeps the handler instead of calling it, so that the project can be checked while the frame
    // is still open.
    void SetAcceptedHandler(std::function<void()> accepted) override { m_accepted = std::move(accepted); }

    // Plays the user's OK or cancel. On OK the handler runs before End, while the manager still
    // knows the frame.
    void Close(bool ok)
    {
        // The exchange empties m_accepted before the call, so one OK runs a handler at most once.
        // After a cancel the old handler stays stored until the next SetAcceptedHandler replaces
        // it.
        if (ok && m_accepted) std::exchange(m_accepted, nullptr)();
        End();
    }

private:
    XCfgManager* m_manager = nullptr;
    std::function<void()> m_accepted;
};

// The settings frame stays open after the command; only its OK changes the
// project, a cancel leaves the flag as it was.
TEST_F(DeviceCommandsTest, SettingsMarkTheProjectWhenTheyAreTaken)
{
    NvDevice& node = AddPlainDevice(*master, "A");
    SettingsFrame frame;
    // Cancel has to come first: the flag is not reset between the rounds, so after an OK the check
    // for an unmarked project would fail.
    for (const bool ok : {false, true}) {
        EXPECT_TRUE(Command(node, kIdEditParameters));
        EXPECT_FALSE(document.IsModified()) << "marked while the frame is open";
        frame.Close(ok);
        EXPECT_EQ(document.IsModified(), ok) << (ok ? "OK" : "cancel");
    }
    // Clears the mark left by the OK round, so that the last check shows the effect of the
    // connection command alone.
    document.SetModifiedFlag(false);
    EXPECT_TRUE(Command(node, kIdConfigureConnection));
    // The counter runs over the whole test, so this also says that the settings rounds above added
    // no redraw to that single one.
    EXPECT_EQ(document.redraws, 1);
    EXPECT_TRUE(document.IsModified());
}

// A start time in the past is offered as now; only OK takes the values.
TEST_F(DeviceCommandsTest, TransferPropertiesStartNoEarlierThanNow)
{
    // A fixed clock makes the node and the expected text below see the same minute.
    plat::SetClock([] { return std::time_t(1780315200); });  // 2026-06-01 12:00 UTC
    NvDevice& node = AddPlainDevice(*master, "A");
    DataTransferInfo old;
    old.Start = COleDateTime(2020, 1, 1, 0, 0, 0);
    old.Interval = 15;
    old.SizeRingBuffer = 4;
    node.GetDevice()->SetDataTransferInfo(old);
    const plat::CivilTime now = plat::LocalCivil(plat::Now());
    // Built in local time, so the test holds in every time zone. The numbers are not padded: in
    // UTC the text is "transfer 2026-6-1 12:0".
    const std::string offered = "transfer " + std::to_string(now.year) + "-" + std::to_string(now.month) + "-" +
                                std::to_string(now.day) + " " + std::to_string(now.hour) + ":" +
                                std::to_string(now.minute);

    EXPECT_TRUE(Command(node, kIdTransferProperties));
    DataTransferInfo kept;
    node.GetDevice()->GetDataTransferInfo(kept);
    // The dialog offered the current time, but the cancel keeps the year 2020 in the device: the
    // correction applies to the offer, not to the stored value.
    EXPECT_EQ(kept.Start, old.Start);
    EXPECT_FALSE(document.IsModified());

    ui.editedInfo = std::make_unique<DataTransferInfo>();
    // This start lies after the fixed clock, so it is taken as entered.
    ui.editedInfo->Start = COleDateTime(2026, 7, 1, 8, 0, 0);
    ui.editedInfo->Interval = 60;
    ui.editedInfo->SizeRingBuffer = 16;
    EXPECT_TRUE(Command(node, kIdTransferProperties));
    // The second dialog offers the current time again, since the stored start is still the one of
    // 2020.
    EXPECT_EQ(ui.asked, (std::vector<std::string>{offered, offered}));
    DataTransferInfo taken;
    node.GetDevice()->GetDataTransferInfo(taken);
    EXPECT_EQ(taken.Start, ui.editedInfo->Start);
    EXPECT_EQ(taken.Interval, 60);
    EXPECT_EQ(taken.SizeRingBuffer, 16u);
    EXPECT_TRUE(document.IsModified());
    // The clock is not part of the fixture and would stay fixed for later tests. The checks above
    // are all EXPECTs, so a failed one does not skip this line.
    plat::SetClock(nullptr);
}

// An empty document path stands for a project never saved. The layout file lies below the project
// folder, so without a path there is only a hint and no display.
TEST_F(DeviceCommandsTest, MeasuredValuesNeedASavedProject)
{
    NvDevice& node = AddPlainDevice(*master, "Q1");
    document.path.clear();
    EXPECT_TRUE(Command(node, kIdShowValues));
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, LoadString(kStrSaveProjectFirst));
    EXPECT_EQ(boxes.Boxes()[0].type, MB_ICONINFORMATION);
    EXPECT_TRUE(ui.displays.empty());

    document.path = tmp.File("Proj.prj");
    EXPECT_TRUE(Command(node, kIdShowValues));
    ASSERT_EQ(ui.displays.size(), 1u);
    EXPECT_EQ(ui.displays[0].handles, std::vector<uint32_t>{node.GetDeviceHandle()});
    EXPECT_FALSE(ui.displays[0].transferRunning);
    // The folder and file names are DEV1, not the node's name Q1.
    EXPECT_EQ(ui.displays[0].layout, ProjectFolder() + "/DEV1/DEV1.lay");
}

// Checks the enabled state in two ways: Enabled asks for a single command, while the context menu
// tests read the flags of real menu items by position.
class MenuEnablingTest : public DeviceCommandsTest {
protected:
    void StartTransfer()
    {
        std::string folder;
        // ASSERT works only in a void function and leaves just this helper, so a test goes on
        // after a failed start.
        ASSERT_EQ(master->StartDataTransfer(0, folder), 0u);
        // Lets the later StopDataTransfer return 0, which the tests expect.
        devices->stopResult = 0;
    }
    // The result has three states: true, false, or empty when no handler touched the item.
    std::optional<bool> Enabled(NvDevice& node, uint32_t id)
    {
        RecordedCmdUI item(id);
        UpdateCmdUI(node, item);
        return item.enabled;
    }
    // Turns a plain device into a Profibus one by importing a file whose Connection entry is "1".
    // It imports straight into the device, so no dialog is involved, and checks the type before a
    // test relies on it.
    NvDevice& ProfibusDevice()
    {
        NvDevice& node = AddPlainDevice(*master, "PB");
        KorDevice other;
        const std::string file = tmp.File("pb.kqd");
        EXPECT_NE(other.Export(file), 0);
        EXPECT_TRUE(plat::WritePrivateProfileString(CConnectionCfg::kSection, "Connection", "1", file));
        node.GetDevice()->Import(file);
        EXPECT_EQ(node.GetDevice()->GetConnectionCfg()->GetConnectionType(), ConnTypeProfibusDP);
        return node;
    }
};

TEST_F(MenuEnablingTest, ItemsFollowTheTransferAndTheConnection)
{
    NvDevice& serial = AddPlainDevice(*master, "A");
    NvDevice& profibus = ProfibusDevice();
    const uint32_t idleOnly[] = {kIdDelete,           kIdOpenParameterFile,   kIdReceiveParameters,
                                 kIdSaveParameterFile, kIdSaveParameterFileAs, kIdSendParameters,
                                 kIdTransferProperties, kIdConfigureConnection, kIdEditParameters};
    // These need both an idle transfer and another connection than Profibus: idle gives true for
    // the serial device and false for the Profibus one, running gives false for both.
    const uint32_t notForProfibus[] = {kIdDeviceState, kIdIdentification};
    const uint32_t always[] = {kIdSendTime,  kIdStartRecording, kIdStartAtTime, kIdStartInInterval,
                               kIdStopRecording, kIdStopAndClear, kIdRestart,    kIdShowValues};
    // The idle round comes first, so the transfer is started once and runs through the second
    // round.
    for (const bool running : {false, true}) {
        if (running)
            StartTransfer();
        for (NvDevice* node : {&serial, &profibus}) {
            const bool isProfibus = node == &profibus;
            for (uint32_t id : idleOnly)
                EXPECT_EQ(Enabled(*node, id), !running) << id << " running " << running;
            for (uint32_t id : notForProfibus)
                EXPECT_EQ(Enabled(*node, id), !running && !isProfibus) << id << " running " << running;
            // An empty result is not equal to true, so these items must be enabled explicitly and
            // not merely left alone.
            for (uint32_t id : always)
                EXPECT_EQ(Enabled(*node, id), true) << id << " running " << running;
        }
    }
    EXPECT_EQ(master->StopDataTransfer(), 0u);
}

// The context menu greys the connection item while the transfer runs and
// enables the identification item every time it is asked for.
TEST_F(MenuEnablingTest, TheContextMenuFollowsTheTransfer)
{
    NvDevice& node = AddPlainDevice(*master, "A");
    CMenu* items = node.GetContextMenu()->GetSubMenu(0);
    ASSERT_NE(items, nullptr);
    // The rest of the test works by position, so the two positions are tied to their commands
    // first.
    ASSERT_EQ(items->GetMenuItemID(4), kIdConfigureConnection);
    ASSERT_EQ(items->GetMenuItemID(5), kIdIdentification);
    // Greyed by hand, so that finding it enabled later proves that GetContextMenu did it.
    items->EnableMenuItem(5, MF_BYPOSITION | MF_GRAYED);
    StartTransfer();
    // The call itself refreshes the states. It hands back the same menu, so the pointer from
    // before can be read on.
    EXPECT_EQ(node.GetContextMenu()->GetSubMenu(0), items);
    EXPECT_EQ(items->GetMenuState(4) & MF_GRAYED, MF_GRAYED);
    EXPECT_EQ(items->GetMenuState(5) & MF_GRAYED, 0u);
    EXPECT_EQ(master->StopDataTransfer(), 0u);
    // Called only for its effect on the items; the connection item stays grey until the menu is
    // fetched again.
    node.GetContextMenu();
    EXPECT_EQ(items->GetMenuState(4) & MF_GRAYED, 0u);
}

// The menu's update pass during a transfer greys the connection, the
// identification and state items, the parameter popup, the transfer settings
// and the delete item; the commands and the display stay.
TEST_F(MenuEnablingTest, TheUpdatePassGreysTheContextMenuDuringATransfer)
{
    NvDevice& node = AddPlainDevice(*master, "A");
    // Position 5 is the identification item, which GetContextMenu enables on each call. It ends up
    // grey only because the update pass runs after the menu is fetched.
    const int greyedWhileRunning[] = {2, 4, 5, 6, 7, 9};
    const int alwaysEnabled[] = {8, 10};
    // The running round comes first, so the second one has a transfer to stop and shows that the
    // same items come back.
    for (const bool running : {true, false}) {
        if (running)
            StartTransfer();
        else
            ASSERT_EQ(master->StopDataTransfer(), 0u);
        CMenu* items = node.GetContextMenu()->GetSubMenu(0);
        ASSERT_NE(items, nullptr);
        UpdateMenuCmdUI(node, *items);
        for (int position : greyedWhileRunning)
            EXPECT_EQ((items->GetMenuState(position) & MF_GRAYED) != 0, running) << position;
        for (int position : alwaysEnabled)
            EXPECT_EQ(items->GetMenuState(position) & MF_GRAYED, 0u) << position;
    }
}

// While a remote request's exchange talks to a device, every command of that
// device is grey, and so is the deletion of the node above it; another
// device's commands stay as they were.
TEST_F(MenuEnablingTest, ARemoteExchangeGreysEveryCommandOfItsDevice)
{
    // The group gives the talking device a parent whose deletion can be asked about; the other
    // device hangs directly below master.
    auto* group = new NvNode;
    master->AddChild(group);
    NvDevice& talking = AddPlainDevice(*group, "A");
    NvDevice& other = AddPlainDevice(*master, "B");
    const uint32_t commands[] = {kIdDelete,          kIdOpenParameterFile, kIdReceiveParameters, kIdSaveParameterFile,
                                 kIdSaveParameterFileAs, kIdSendParameters, kIdTransferProperties,
                                 kIdConfigureConnection, kIdEditParameters, kIdDeviceState, kIdIdentification,
                                 kIdSendTime,        kIdStartRecording,    kIdStartAtTime,       kIdStartInInterval,
                                 kIdStopRecording,   kIdStopAndClear,      kIdRestart,           kIdShowValues};
    for (const bool exchanging : {true, false}) {
        // A use count of 1 stands for an exchange in progress, 0 for its end.
        talking.SetUse(exchanging ? 1 : 0);
        for (uint32_t id : commands) {
            // An untouched item counts as enabled here, so during the exchange each command must
            // be disabled explicitly, even those that stay available during a transfer.
            EXPECT_EQ(Enabled(talking, id).value_or(true), !exchanging) << id << " exchanging " << exchanging;
            EXPECT_EQ(Enabled(other, id).value_or(true), true) << id << " exchanging " << exchanging;
        }
        // Otherwise the tree decides, which handles the command.
        RecordedCmdUI deletion(kIdDeleteNode);
        // While the exchange runs, the group handles the update itself and disables the item.
        // Afterwards it returns false and leaves the state empty, so the routing can go on.
        EXPECT_EQ(group->OnCmdMsg(kIdDeleteNode, CN_UPDATE_COMMAND_UI, &deletion, nullptr), exchanging);
        EXPECT_EQ(deletion.enabled, exchanging ? std::optional<bool>(false) : std::nullopt);
    }
}

}  // namespace
}  // namespace cmdtest
