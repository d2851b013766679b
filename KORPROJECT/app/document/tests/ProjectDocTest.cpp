/*
 * Drives a project document through its commands and compares the tree, the files on disk, the
 * message boxes and the view's update count with what is expected. Each test starts from a fresh
 * project with one recording view: Run sends a command, Update asks for an item's state, and the
 * dialogs answer from the fields of ui. Boxes and asked paths pile up within a test, so later
 * checks look at the last entry or compare with a count taken before.
 */
#include "DocumentFixture.h"

#include "KORPROJECT/app/document/DocStrings.h"
#include "KORPROJECT/app/document/DocumentView.h"
#include "KORPROJECT/app/document/TreeNames.h"
#include "KORPROJECT/project/NvDevice.h"
#include "KORPROJECT/project/NvMaster.h"
#include "KORPROJECT/project/NvNode.h"
#include "KORPROJECT/project/ProjectStrings.h"
#include "PLATFORM/command/CmdUI.h"
#include "PLATFORM/profile/AppProfile.h"

#include <filesystem>
#include <fstream>

namespace doctest {
namespace {

using projectdoc::LoadString;

// Counts full updates only; the other notices go to the base class and leave the count alone.
class RecordingView : public CDocumentView {
public:
    void OnUpdate() override { ++updates; }
    int updates = 0;
};

class RecordingCmdUI : public CCmdUI {
public:
    explicit RecordingCmdUI(uint32_t id) : CCmdUI(id) {}
    void Enable(bool on) override { enabled = on; }
    void SetCheck(int) override {}
    void SetText(const std::string& value) override { text = value; }
    // Starts false, so an item for which Enable is never called reads as disabled.
    bool enabled = false;
    std::string text;
};

// The tree as text: each component's class and name, children indented.
std::string TreeText(NvComponent* component, int depth = 0)
{
    if (!component) return {};
    std::string text = std::string(depth * 2, ' ') + component->GetRuntimeClass()->m_name + " " +
                       component->GetName() + "\n";
    // The position of the walk is kept in the component, not in a local iterator. The recursion is
    // fine because it walks the child's own children; a second walk over the same component inside
    // this loop would disturb it.
    for (NvComponent* child = component->GetFirstChild(); child; child = component->GetNextChild())
        text += TreeText(child, depth + 1);
    return text;
}

class ProjectDocTest : public DocumentTest {
protected:
    ProjectDocTest()
    {
        // Added before the new project is made, so that its update is counted: the tests start
        // with updates at 1.
        document->AddView(&view);
        document->OnNewDocument();
    }
    // The view is a member of this class and dies before the base class resets the document, which
    // would otherwise be left with a pointer to a dead view.
    ~ProjectDocTest() override { document->RemoveView(&view); }

    NvMaster& Master() { return *document->GetMaster(); }
    // A failed ASSERT leaves only this function; the calling test goes on.
    void Run(uint32_t id) { ASSERT_TRUE(document->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr)) << id; }
    // What the update pass makes of the item: enabled, and its text.
    std::pair<bool, std::string> Update(uint32_t id)
    {
        RecordingCmdUI item(id);
        UpdateCmdUI(*document, item);
        return {item.enabled, item.text};
    }
    // Saved under tmp/Proj.prj, so the project has its folder.
    std::string Save()
    {
        const std::string path = tmp.File("Proj.prj");
        // EXPECT, since ASSERT cannot be used in a function that returns a value. 0 means saved.
        EXPECT_EQ(document->SaveAs(path), 0u);
        return path;
    }
    // A transfer that stores nothing, started through the command.
    void StartWithoutSaving()
    {
        // Mode 0 starts a transfer without storing, mode 1 one that stores.
        ui.storageMode = 0;
        Run(CKorProjectDoc::kIdStartTransfer);
        ASSERT_TRUE(Master().IsTransferRunning());
    }

    RecordingView view;
};

TEST_F(ProjectDocTest, ANewProjectIsTheMasterAloneUnstoredAndUnmodified)
{
    EXPECT_EQ(TreeText(document->GetRoot()), "NvMaster Master\n");
    EXPECT_FALSE(document->IsModified());
    EXPECT_FALSE(document->IsStored());
    EXPECT_EQ(document->GetTitle(), LoadString(projectdoc::kStrUntitled));
    EXPECT_EQ(document->PathNameOrTitle(), document->GetTitle());
    EXPECT_EQ(view.updates, 1);
    EXPECT_EQ(Master().GetDocument(), &*document);
}

// New project, two nodes, a device, save, reopen: the same tree and the same bytes.
TEST_F(ProjectDocTest, ASavedProjectReopensWithTheSameTreeAndBytes)
{
    // The name is worked out before the node is created, so the first call finds no node and gives
    // Knoten1, the second finds one and gives Knoten2.
    NvNode& first = AddNode(Master(), projectdoc::NewNodeName(Master()));
    AddNode(Master(), projectdoc::NewNodeName(Master()));
    NvDevice& device = AddDevice(first, "x");
    // The name is built from the handle, which exists only once the device does, hence the
    // placeholder "x" first.
    device.SetName(projectdoc::NewDeviceName(device.GetDeviceHandle()));
    EXPECT_TRUE(document->IsModified());
    const std::string tree = TreeText(document->GetRoot());
    // The escape \xE4 ends before the t, which is no hex digit, so it is a single byte.
    EXPECT_EQ(tree, "NvMaster Master\n  NvNode Knoten1\n    NvDevice Ger\xE4t 1\n  NvNode Knoten2\n");

    ui.savePath = tmp.File("Proj.prj");
    Run(CKorProjectDoc::ID_FILE_SAVE);  // a new project asks for its file
    ASSERT_EQ(ui.askedPaths, std::vector<std::string>{LoadString(projectdoc::kStrUntitled) + ".prj"});
    EXPECT_EQ(ui.recent, std::vector<std::string>{*ui.savePath});
    EXPECT_TRUE(document->IsStored());
    EXPECT_FALSE(document->IsModified());
    EXPECT_EQ(document->GetTitle(), "Proj");
    const std::string bytes = plat::testing::TempDir::Read(*ui.savePath);
    ASSERT_FALSE(bytes.empty());

    // Throws the old tree away, so that the comparison after opening can only succeed with what
    // was read from the file.
    ASSERT_TRUE(document->OnNewDocument());
    ASSERT_TRUE(document->OnOpenDocument(*ui.savePath));
    EXPECT_EQ(TreeText(document->GetRoot()), tree);
    EXPECT_TRUE(document->IsStored());
    EXPECT_FALSE(document->IsModified());
    EXPECT_TRUE(document->IsOpen(*ui.savePath));
    EXPECT_EQ(document->PathNameOrTitle(), *ui.savePath);

    // With the file gone, the bytes compared below can only come from the second save.
    std::filesystem::remove(*ui.savePath);
    Run(CKorProjectDoc::ID_FILE_SAVE);  // a stored project asks nothing
    EXPECT_EQ(ui.askedPaths.size(), 1u);
    EXPECT_EQ(plat::testing::TempDir::Read(*ui.savePath), bytes);
    EXPECT_TRUE(boxes.Boxes().empty());
}

// The failed open does not bring the former tree back: the root is null, the view is updated once
// to show that, and one box names the file.
TEST_F(ProjectDocTest, AFileThatIsNoProjectLeavesTheDocumentEmpty)
{
    const std::string path = tmp.Write("junk.prj", "no project");
    const int updates = view.updates;
    EXPECT_FALSE(document->OnOpenDocument(path));
    EXPECT_EQ(document->GetRoot(), nullptr);
    EXPECT_EQ(view.updates, updates + 1);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_NE(boxes.Boxes()[0].text.find(path), std::string::npos);
    // Has to be answered without a master, as there is no tree to ask.
    EXPECT_FALSE(document->IsTransferRunning());
}

// The steps build on each other: the answers set in ui and devices stay in force until a later
// step changes them, and the transfer started halfway through is the one stopped at the end.
// Moving a step changes what the following ones meet.
TEST_F(ProjectDocTest, StartAndStopReportAsTheCaseIs)
{
    const auto text = [](uint32_t id) { return LoadString(id); };
    const std::string saveFirst = nvproject::LoadString(nvproject::kStrSaveProjectFirst);

    // Stop while nothing runs: its own message, not an error text.
    Run(CKorProjectDoc::kIdStopTransfer);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{text(projectdoc::kStrNoTransfer)});

    // Unsaved changes: no dialog.
    AddNode(Master(), "K");
    ui.storageMode = 0;
    Run(CKorProjectDoc::kIdStartTransfer);
    EXPECT_EQ(BoxTexts().back(), saveFirst);
    EXPECT_EQ(ui.modeQuestions, 0);
    // The added node stays, but the start is no longer held back by unsaved changes and gets as
    // far as the dialog.
    document->SetModifiedFlag(false);

    // Cancel in the dialog: nothing starts, nothing is shown.
    ui.storageMode.reset();
    const size_t shown = boxes.Boxes().size();
    Run(CKorProjectDoc::kIdStartTransfer);
    EXPECT_EQ(ui.modeQuestions, 1);
    EXPECT_EQ(boxes.Boxes().size(), shown);
    EXPECT_FALSE(Master().IsTransferRunning());

    // The library refuses: string 139 over the library's text.
    devices->startResult = 0x30005;
    ui.storageMode = 0;
    Run(CKorProjectDoc::kIdStartTransfer);
    // rfind with position 0 tries only the start of the string, so a result of 0 means that the
    // box begins with this text; whatever follows it is left open.
    EXPECT_EQ(BoxTexts().back().rfind(text(projectdoc::kStrStartFailed), 0), 0u) << BoxTexts().back();
    EXPECT_FALSE(Master().IsTransferRunning());

    // Started without storing: no message, the folder text "...".
    devices->startResult = 0;
    const size_t before = boxes.Boxes().size();
    StartWithoutSaving();
    EXPECT_EQ(boxes.Boxes().size(), before);
    EXPECT_EQ(document->GetDataFolderText(), "...");

    // Start while running: 138, still running.
    Run(CKorProjectDoc::kIdStartTransfer);
    EXPECT_EQ(BoxTexts().back(), text(projectdoc::kStrTransferAlreadyRunning));

    // A failing stop keeps the transfer: 154 over the library's text.
    devices->stopResult = 0x30005;
    Run(CKorProjectDoc::kIdStopTransfer);
    EXPECT_EQ(BoxTexts().back().rfind(text(projectdoc::kStrStopFailed), 0), 0u) << BoxTexts().back();
    EXPECT_TRUE(Master().IsTransferRunning());

    devices->stopResult = 0;
    Run(CKorProjectDoc::kIdStopTransfer);
    EXPECT_EQ(BoxTexts().back(), text(projectdoc::kStrTransferStopped));
    EXPECT_FALSE(Master().IsTransferRunning());
}

TEST_F(ProjectDocTest, AStartThatStoresNamesItsDataFolder)
{
    Save();
    ui.storageMode = 1;
    Run(CKorProjectDoc::kIdStartTransfer);
    ASSERT_TRUE(Master().IsTransferRunning());
    // The folder bears the project file's name without its extension and lies beside it: Proj.prj
    // gives Proj, and the first stored transfer DATA1 in it.
    const std::string folder = tmp.File("Proj/DATA1");
    EXPECT_EQ(document->GetDataFolderText(), folder);
    std::string expected = LoadString(projectdoc::kStrTransferStarted);
    // Replaces the two characters of "%s" with the folder. If the string had no "%s", find would
    // return npos and replace would throw.
    expected.replace(expected.find("%s"), 2, folder);
    // Compares the whole list, so this also shows that neither the save nor the start put up
    // another box.
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{expected});
    // The type holds buttons and icon in one number; the mask leaves only the icon's bits.
    EXPECT_EQ(boxes.Boxes()[0].type & MB_ICONMASK, MB_ICONINFORMATION);
    Run(CKorProjectDoc::kIdStopTransfer);
    EXPECT_EQ(document->GetDataFolderText(), folder) << "kept for the document's life";
}

TEST_F(ProjectDocTest, TheExportsFileDialogStartsWhereTheProjectKeepsItsData)
{
    const uint32_t commands[] = {CKorProjectDoc::kIdExportAscii, CKorProjectDoc::kIdExportNetworkAnalysis,
                                 CKorProjectDoc::kIdConvertMeasDataFile};
    // Runs the three commands and returns the folders they offered. The fake file dialog notes the
    // folder and then cancels, so nothing is exported or converted and the commands can be
    // repeated after each change of the project.
    const auto asked = [&] {
        ui.measData.foldersAsked.clear();
        for (uint32_t id : commands) Run(id);
        return ui.measData.foldersAsked;
    };
    // Round brackets make a vector of three equal strings, one for each command.
    EXPECT_EQ(asked(), std::vector<std::string>(3, "")) << "no project file, no folder";
    Save();
    EXPECT_EQ(asked(), std::vector<std::string>(3, tmp.File("Proj"))) << "no data yet";
    ui.storageMode = 1;
    Run(CKorProjectDoc::kIdStartTransfer);
    Run(CKorProjectDoc::kIdStopTransfer);
    EXPECT_EQ(asked(), std::vector<std::string>(3, tmp.File("Proj/DATA1")));
}

TEST_F(ProjectDocTest, ARunningTransferDisablesTheFileCommandsAndKeepsTheWindowOpen)
{
    const uint32_t gated[] = {CKorProjectDoc::ID_FILE_NEW,   CKorProjectDoc::ID_FILE_OPEN,
                              CKorProjectDoc::ID_FILE_CLOSE, CKorProjectDoc::ID_FILE_SAVE,
                              CKorProjectDoc::ID_FILE_SAVE_AS, CKorProjectDoc::kIdExportAscii,
                              CKorProjectDoc::kIdExportNetworkAnalysis};
    // Checked as enabled first, because an item starts out disabled: without this, the check
    // during the transfer could pass on items that nobody ever enables.
    for (uint32_t id : gated) EXPECT_TRUE(Update(id).first) << id;
    EXPECT_TRUE(document->CanCloseFrame(false));

    StartWithoutSaving();
    for (uint32_t id : gated) EXPECT_FALSE(Update(id).first) << id;
    EXPECT_FALSE(document->CanCloseFrame(false));
    // One box for two calls of CanCloseFrame: the one before the start agreed without a word.
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{LoadString(projectdoc::kStrCloseRefused)});
    EXPECT_EQ(boxes.Boxes()[0].type & MB_ICONMASK, MB_ICONEXCLAMATION);
    EXPECT_TRUE(document->IsTransferRunning());

    // Remote requests cannot take the tree away either.
    const std::string saved = Save();
    EXPECT_FALSE(document->NewEmpty());
    EXPECT_FALSE(document->OpenUnshown(saved));
    EXPECT_TRUE(document->IsTransferRunning());

    Run(CKorProjectDoc::kIdStopTransfer);
    EXPECT_TRUE(document->CanCloseFrame(false));
    EXPECT_FALSE(document->CanCloseFrame(true)) << "automation clients hold the program";
    EXPECT_TRUE(document->NewEmpty());
}

TEST_F(ProjectDocTest, AModifiedProjectAsksBeforeItCloses)
{
    AddNode(Master(), "K");
    // The order of the cases matters, since askedPaths is never cleared: Cancel and No leave it at
    // 0 and Yes raises it to 1. With Yes, the window stays open because savePath is empty, which
    // cancels the file dialog and with it the save.
    const struct {
        int answer;
        bool closes;
        size_t pathQuestions;
    } cases[] = {{IDCANCEL, false, 0}, {IDNO, true, 0}, {IDYES, false, 1}};
    for (const auto& c : cases) {
        boxes.QueueAnswer(c.answer);
        EXPECT_EQ(document->CanCloseFrame(false), c.closes) << c.answer;
        EXPECT_EQ(ui.askedPaths.size(), c.pathQuestions) << c.answer;  // Yes: the file dialog, cancelled
    }
    // No closes without clearing the flag; otherwise the Yes case after it would not have been
    // asked at all.
    EXPECT_TRUE(document->IsModified());
}

TEST_F(ProjectDocTest, TheIconSizeCommandSwitchesAndIsRemembered)
{
    // Each case sets the size, runs the command and expects the other size. The item's text
    // changes along with it: after 2 becomes 1 it is the large-icons string, after 1 becomes 2 the
    // small-icons one.
    const struct {
        int before, after;
        uint32_t textAfter;
    } cases[] = {{2, 1, projectdoc::kStrLargeIcons}, {1, 2, projectdoc::kStrSmallIcons}};
    for (const auto& c : cases) {
        // The size is static and shared by all components, so each case sets its own start instead
        // of relying on what ran before.
        NvComponent::SetIconSize(c.before);
        const int updates = view.updates;
        Run(CKorProjectDoc::kIdIconSize);
        EXPECT_EQ(NvComponent::GetIconSize(), c.after);
        // The default 0 is neither of the two sizes, so a missing profile entry cannot pass for a
        // stored one.
        EXPECT_EQ(plat::GetProfileInt("Icons", "Size", 0), c.after);
        EXPECT_EQ(Update(CKorProjectDoc::kIdIconSize).second, LoadString(c.textAfter));
        EXPECT_EQ(view.updates, updates + 1);
    }
}

// A remote caller gets a result; a box would stop every caller behind it,
// and under --automation nobody could close it. The user's own open says why.
TEST_F(ProjectDocTest, FailedOpenOrSaveIsAResultForRemoteCallersWithoutABox)
{
    std::filesystem::create_directories(tmp.File("Proj.prj"));  // the file cannot be written
    // The temporary stream is closed at the end of the statement, so the file is on disk before
    // the loop. As a plain file it cannot serve as the folder of Datei/Netz.prj, which makes the
    // second path fail as well.
    std::ofstream(tmp.File("Datei")) << "x";
    for (const std::string& path : {tmp.File("Proj.prj"), tmp.File("Datei") + "/Netz.prj"}) {
        EXPECT_EQ(document->SaveAs(path), CKorProjectDoc::kSaveFailed) << path;
        EXPECT_FALSE(document->IsStored()) << path;
    }
    std::ofstream(tmp.File("Kaputt.prj")) << "kein Projekt";
    EXPECT_FALSE(document->OpenUnshown(tmp.File("Kaputt.prj")));
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes().front().text;

    EXPECT_FALSE(document->OnOpenDocument(tmp.File("Kaputt.prj")));
    EXPECT_EQ(boxes.Boxes().size(), 1u);
}

}  // namespace
}  // namespace doctest
