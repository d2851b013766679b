#include "DialogTestSupport.h"

#include "KORPROJECT/app/document/DocStrings.h"
#include "KORPROJECT/app/document/KorProjectDoc.h"
#include "KORPROJECT/app/ui/app/KorProjectApp.h"
#include "KORPROJECT/app/ui/dialogs/DlgDataTransfer.h"
#include "KORPROJECT/app/ui/document/KorProjectDocTemplate.h"
#include "KORPROJECT/app/ui/frame/MainFrame.h"
#include "KORPROJECT/app/ui/view/KorProjectTreeCtrl.h"
#include "KORPROJECT/app/ui/view/KorProjectView.h"
#include "KORPROJECT/displays/grfx/GrfxDlg.h"
#include "KORPROJECT/project/CommandIds.h"
#include "KORPROJECT/project/NvDevice.h"
#include "KORPROJECT/project/NvMaster.h"
#include "KORPROJECT/project/TransferTiming.h"
#include "KORPROJECT/remote/AutomationNames.h"
#include "KORPROJECT/remote/ProjectHandlers.h"
#include "KORPROJECT/remote/RemoteResults.h"
#include "KORPROJECT/remote/ui/tests/DBusTestSupport.h"
#include "Lib/conncfg/ConnectionCfg.h"
#include "Lib/device/KorDevice.h"
#include "Lib/ui/dialogs/ProgressIndicator.h"
#include "PLATFORM/profile/AppProfile.h"
#include "PLATFORM/profile/KeyStore.h"
#include "PLATFORM/profile/PrivateProfile.h"
#include "PLATFORM/testing/ChildProcess.h"
#include "PLATFORM/testing/MessageBoxRecorder.h"
#include "PLATFORM/testing/ScopedEnv.h"
#include "PLATFORM/testing/TempDir.h"
#include "PLATFORM/testing/TimeScale.h"
#include "PLATFORM/ui/text/Cp1252.h"
#include "VASKO32/ui/config/XCfgFrameDlg.h"
#include "WVS/errors/ErrText.h"
#include "WVS/memory/GlbMem.h"

#include <QApplication>
#include <QDBusPendingCall>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace {

std::string ItemsText(QTreeWidgetItem* item, int depth = 0)
{
    if (!item) return {};
    std::string text = std::string(size_t(depth) * 2, ' ') + plat::QStringToCp1252(item->text(0)) + "\n";
    for (int i = 0; i < item->childCount(); ++i) text += ItemsText(item->child(i), depth + 1);
    return text;
}

// The program with its project document, started in this process on a
// profile, a runtime folder and a session bus of the test's own.
class DocTemplateTest : public plat::testing::TempDirTest {
protected:
    DocTemplateTest() { nvproject::SetPause([](uint32_t) {}); }
    ~DocTemplateTest() override { nvproject::SetPause({}); }

    std::unique_ptr<CKorProjectApp> Start(std::vector<std::string> args)
    {
        CKorProjectApp::Options options;
        options.args = std::move(args);
        options.busAddress = bus.Address();
        options.makeTemplate = &CKorProjectDocTemplate::Make;
        int argc = 0;
        auto app = std::make_unique<CKorProjectApp>(argc, nullptr, std::move(options));
        EXPECT_TRUE(app->InitInstance());
        return app;
    }
    static CKorProjectView& View(CKorProjectApp& app)
    {
        return *dynamic_cast<CKorProjectView*>(app.Frame()->centralWidget());
    }
    static std::string Tree(CKorProjectApp& app) { return ItemsText(View(app).GetTreeCtrl()->topLevelItem(0)); }
    static CKorProjectDoc& Document(CKorProjectApp& app)
    {
        return static_cast<CKorProjectDoc&>(View(app).GetDocument());
    }
    // The empty project "Netz.prj", saved, opened, its transfer started into a new data folder.
    std::unique_ptr<CKorProjectApp> StartTransferring()
    {
        const std::string path = tmp.File("Netz.prj");
        {
            auto app = Start({});
            EXPECT_EQ(Document(*app).SaveAs(path), 0u);
            Stop(app);
        }
        auto app = Start({path});
        QTimer::singleShot(0, [] {
            if (auto* dialog = dynamic_cast<DlgDataTransfer*>(QApplication::activeModalWidget())) {
                korproject::testing::Click(*dialog, DlgDataTransfer::kIdNewFile);
                korproject::testing::Click(*dialog, 1);
            }
        });
        app->Frame()->ExecuteCommand(CKorProjectDoc::kIdStartTransfer);
        return app;
    }
    static void Stop(std::unique_ptr<CKorProjectApp>& app)
    {
        app->Frame()->close();
        app->ExitInstance();
        app.reset();
    }

    plat::testing::ScopedEnv registry{"ZEB_REGISTRY_DIR", tmp.Path()};
    plat::testing::ScopedEnv runtime{"XDG_RUNTIME_DIR", tmp.Path()};
    plat::testing::MessageBoxRecorder boxes;
    remotetest::PrivateBus bus;
};

// "KorQProject file.prj" shows the project's tree under its name.
TEST_F(DocTemplateTest, AProjectFileOnTheCommandLineOpensWithItsTree)
{
    const std::string path = tmp.File("Anlage.prj");
    std::string tree;
    {
        auto app = Start({});
        CXTreeCtrl& items = *View(*app).GetTreeCtrl();
        items.setCurrentItem(items.topLevelItem(0));
        app->Frame()->ExecuteCommand(CKorProjectTreeCtrl::kIdMasterNode);
        app->Frame()->ExecuteCommand(CKorProjectTreeCtrl::kIdNodeDevice);
        tree = Tree(*app);
        ASSERT_EQ(tree, "Master\n  Knoten1\n    Ger\xE4t 1\n");
        EXPECT_EQ(app->Frame()->windowTitle().toStdString(), "Unbenannt - TALMIR Q Manager");
        auto& document = Document(*app);
        ASSERT_EQ(document.SaveAs(path), 0u);
        Stop(app);
    }
    auto app = Start({path});
    EXPECT_EQ(Tree(*app), tree);
    EXPECT_EQ(app->Frame()->windowTitle().toStdString(), "Anlage - TALMIR Q Manager");
    EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes().front().text;
    Stop(app);
}

// The window stays while a transfer runs; the pane names the data folder.
TEST_F(DocTemplateTest, ClosingDuringATransferIsRefused)
{
    auto app = StartTransferring();
    CMainFrame& frame = *app->Frame();
    ASSERT_TRUE(Document(*app).IsTransferRunning());
    frame.OnIdleUpdate();
    EXPECT_NE(plat::QStringToCp1252(frame.TransferPane()->text()).find("Netz/DATA1"), std::string::npos)
        << frame.TransferPane()->text().toStdString();

    EXPECT_FALSE(frame.close());
    ASSERT_FALSE(boxes.Boxes().empty());
    EXPECT_EQ(boxes.Boxes().back().text, projectdoc::LoadString(projectdoc::kStrCloseRefused));

    frame.ExecuteCommand(CKorProjectDoc::kIdStopTransfer);
    EXPECT_EQ(boxes.Boxes().back().text, projectdoc::LoadString(projectdoc::kStrTransferStopped));
    EXPECT_TRUE(frame.close());
    app->ExitInstance();
}

// "Datei" › "1 ..." opens that project and moves it to the top of the list;
// every other entry stays, also when the list named one project twice.
TEST_F(DocTemplateTest, OpeningARecentFileKeepsTheOtherEntries)
{
    const std::string neu = tmp.File("Neu.prj"), demo = tmp.File("Demo.prj");
    {
        auto app = Start({});
        ASSERT_EQ(Document(*app).SaveAs(neu), 0u);
        ASSERT_EQ(Document(*app).SaveAs(demo), 0u);
        Stop(app);
    }
    constexpr const char* kList = "Recent File List";
    const auto entry = [](size_t number) { return "File" + std::to_string(number); };
    using Files = std::vector<std::string>;
    struct Case {
        Files listed;
        size_t opened;  // from 1, as the menu numbers them
        Files after;
    } const cases[] = {
        {{neu, demo}, 1, {neu, demo}},
        {{neu, demo}, 2, {demo, neu}},
        {{demo, demo}, 1, {demo}},
        {{neu, demo, neu}, 3, {neu, demo}},
    };
    for (const Case& c : cases) {
        for (size_t number = 1; number <= 8; ++number)
            plat::DeleteProfileEntry(kList, entry(number));
        for (size_t n = 0; n < c.listed.size(); ++n)
            ASSERT_TRUE(plat::WriteProfileString(kList, entry(n + 1), c.listed[n]));
        auto app = Start({});
        app->Frame()->Action(CKorProjectApp::ID_FILE_MRU_FILE1 + c.opened - 1)->trigger();
        const std::string opened = c.listed[c.opened - 1];
        EXPECT_EQ(Document(*app).GetPathName(), opened) << "entry " << c.opened;
        Files stored;
        for (size_t number = 1; number <= 8; ++number)
            if (std::string path = plat::GetProfileString(kList, entry(number), ""); !path.empty())
                stored.push_back(path);
        EXPECT_EQ(stored, c.after) << "entry " << c.opened << " of " << c.listed.size();
        Stop(app);
    }
    EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes().front().text;
}

// "Messeinstellungen" › "Bearbeiten...": the frame stays open after the
// command; "Abbruch" leaves the project unchanged, "OK" marks it changed.
TEST_F(DocTemplateTest, OnlyTheSettingsFramesOkChangesTheProject)
{
    auto app = Start({});
    CXTreeCtrl& items = *View(*app).GetTreeCtrl();
    items.setCurrentItem(items.topLevelItem(0));
    app->Frame()->ExecuteCommand(CKorProjectTreeCtrl::kIdMasterNode);
    app->Frame()->ExecuteCommand(CKorProjectTreeCtrl::kIdNodeDevice);
    ASSERT_EQ(Document(*app).SaveAs(tmp.File("Netz.prj")), 0u);
    ASSERT_FALSE(Document(*app).IsModified());
    QTreeWidgetItem* device = items.topLevelItem(0)->child(0)->child(0);
    ASSERT_NE(device, nullptr);
    items.setCurrentItem(device);

    const auto openFrame = [] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* frame = dynamic_cast<XCfgFrameDlg*>(widget); frame && frame->isVisible()) return frame;
        return static_cast<XCfgFrameDlg*>(nullptr);
    };
    for (const int button : {XCfgFrameDlg::kCancelId, XCfgFrameDlg::kOkId}) {
        app->Frame()->ExecuteCommand(nvproject::kIdEditParameters);
        XCfgFrameDlg* frame = openFrame();
        ASSERT_NE(frame, nullptr);
        EXPECT_FALSE(Document(*app).IsModified()) << "changed while the frame is open";
        korproject::testing::Click(*frame, button);
        EXPECT_TRUE(remotetest::PumpUntil([&] { return !openFrame(); }));
        EXPECT_EQ(Document(*app).IsModified(), button == XCfgFrameDlg::kOkId) << "button " << button;
    }
    EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes().front().text;
    Stop(app);
}

// The program's own pictures: each item its component's image, a state image
// (a device's connection) before the icon.
TEST_F(DocTemplateTest, ItemsShowTheComponentsImagesAndAStateImageBeforeTheIcon)
{
    auto app = Start({});
    app->Frame()->resize(400, 300);
    app->Frame()->show();
    CXTreeCtrl& tree = *View(*app).GetTreeCtrl();
    QTreeWidgetItem* master = tree.topLevelItem(0);
    ASSERT_NE(master, nullptr);
    EXPECT_FALSE(master->icon(0).isNull());
    ASSERT_FALSE(tree.StateImages().images.empty());
    const QRect plain = tree.LabelArea(master);
    const QImage before = tree.viewport()->grab(plain).toImage();

    master->setData(0, CXTreeCtrl::kStateRole, 2);  // serial line
    const QRect withState = tree.LabelArea(master);
    const int stateWidth = tree.StateImages().Image(2).width();
    EXPECT_GT(withState.width(), plain.width() + stateWidth - 1);
    const QImage after = tree.viewport()->grab(QRect(plain.topLeft(), QSize(stateWidth, plain.height()))).toImage();
    EXPECT_NE(after, before.copy(0, 0, stateWidth, plain.height())) << "the state image is drawn where the icon was";
    Stop(app);
}

using remotetest::RequestPart;

QByteArray LittleEndian(uint32_t value, int size)
{
    QByteArray bytes(size, '\0');
    for (int k = 0; k < size; ++k)
        bytes[k] = char(value >> (8 * k));
    return bytes;
}

QByteArray U32(uint32_t value) { return LittleEndian(value, 4); }
QByteArray U16(uint16_t value) { return LittleEndian(value, 2); }

// A request run on this thread from the program's loop, as the redirector's hand-over runs it.
uint32_t DispatchHere(CKorProjectApp& app, const QByteArray& part, CGlbMem& reply)
{
    CGlbMem request;
    const QByteArray packet = part.mid(8);
    request.AddTail(packet.constData(), uint32_t(packet.size()));
    uint32_t result = 0;
    remotetest::InEventLoop([&] { result = app.Dispatcher().DispatchRequest(request, reply); });
    return result;
}

struct Expected {
    const char* name;
    int result;
};

// While the program is busy (a dialog waits for the user, a save runs):
// reads and the list of known projects are served, every change refused
// busy, each within 2 s.
const std::vector<std::pair<QByteArray, Expected>>& RequestsDuringADialog()
{
    static const std::vector<std::pair<QByteArray, Expected>> requests = {
        {RequestPart(645), {"actual project", 0}},
        {RequestPart(644, QByteArray("/p/Neu.prj") + '\0'), {"add a project", 0}},
        {RequestPart(641, U32(1)), {"open", int(remote::kProgramBusy)}},
        {RequestPart(642), {"close", int(remote::kProgramBusy)}},
        {RequestPart(646, QByteArray("/p/Anders.prj") + '\0'), {"save", int(remote::kProgramBusy)}},
        {RequestPart(515), {"start the transfer", int(remote::kProgramBusy)}},
        {RequestPart(516), {"stop the transfer", int(remote::kProgramBusy)}},
        {RequestPart(513, U32(1) + QByteArray(10, '\0')), {"start recording", int(remote::kProgramBusy)}},
        {RequestPart(514, U32(1) + QByteArray(2, '\0')), {"stop recording", int(remote::kProgramBusy)}},
        {RequestPart(523, U32(1)), {"restart", int(remote::kProgramBusy)}},
        {RequestPart(551, QByteArray(12, '\0')), {"device command", int(remote::kProgramBusy)}},
    };
    return requests;
}

// A change is refused with `busy`, the answer that names what holds the
// program; the transfer's stop runs (no transfer: 0) when `stopRuns`.
void ExpectAnsweredAtOnce(const std::vector<remotetest::ThreadCaller::Answer>& answers,
                          uint32_t busy = remote::kProgramBusy, bool stopRuns = false)
{
    const auto& requests = RequestsDuringADialog();
    ASSERT_EQ(answers.size(), requests.size());
    for (size_t k = 0; k < answers.size(); ++k) {
        int expected = requests[k].second.result;
        if (expected == int(remote::kProgramBusy)) expected = int(busy);
        if (stopRuns && requests[k].first == RequestPart(516)) expected = 0;
        EXPECT_EQ(answers[k].result, expected) << requests[k].second.name;
        EXPECT_LT(answers[k].ms, 2000) << requests[k].second.name;
    }
}

std::vector<QByteArray> PartsDuringADialog()
{
    std::vector<QByteArray> parts;
    for (const auto& [part, expected] : RequestsDuringADialog()) parts.push_back(part);
    return parts;
}

// The transfer dialog of the program is open: it holds the project it was
// asked for, so nothing may open, close or save another under it.
TEST_F(DocTemplateTest, RemoteRequestsAreAnsweredWhileTheTransferDialogIsOpen)
{
    auto app = Start({});
    QDBusConnection callerBus = bus.Connect("caller");
    std::unique_ptr<remotetest::ThreadCaller> caller;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = dynamic_cast<DlgDataTransfer*>(QApplication::activeModalWidget());
        if (!dialog) return;
        if (!caller) caller = std::make_unique<remotetest::ThreadCaller>(callerBus, PartsDuringADialog());
        if (caller->Done()) korproject::testing::Click(*dialog, IDCANCEL);
    });
    poll.start(10);
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (auto* dialog = dynamic_cast<DlgDataTransfer*>(QApplication::activeModalWidget()))
            korproject::testing::Click(*dialog, IDCANCEL);
    });
    guard.start(60000);
    app->Frame()->ExecuteCommand(CKorProjectDoc::kIdStartTransfer);
    poll.stop();
    ASSERT_TRUE(caller);
    ExpectAnsweredAtOnce(caller->Join());
    EXPECT_GT(app->GetProjectList().Find("/p/Neu.prj"), 0);
    EXPECT_FALSE(Document(*app).IsTransferRunning());
    Stop(app);
}

// A question on the GUI thread is a modal run too.
TEST_F(DocTemplateTest, RemoteRequestsAreAnsweredWhileAQuestionIsOpen)
{
    std::vector<remotetest::ThreadCaller::Answer> answers;
    QDBusConnection callerBus = bus.Connect("caller");
    const plat::MessageBoxHandler before = plat::SetMessageBoxHandler([&](const std::string&, const std::string&,
                                                                          uint32_t) {
        remotetest::ThreadCaller caller(callerBus, PartsDuringADialog());
        remotetest::PumpUntil([&] { return caller.Done(); }, 60000);
        answers = caller.Join();
        return IDNO;
    });
    auto app = Start({});
    EXPECT_EQ(AfxMessageBox("Frage", MB_YESNO), IDNO);
    ExpectAnsweredAtOnce(answers);
    Stop(app);
    plat::SetMessageBoxHandler(before);
}

// A remote open of a file that does not load, or a save into a folder that
// cannot be made, is answered by its result alone: nothing waits on a box.
TEST_F(DocTemplateTest, RemoteOpenAndSaveFailuresShowNoBox)
{
    auto app = Start({});
    const std::string broken = tmp.File("Kaputt.prj");
    {
        std::ofstream file(broken, std::ios::binary);
        file << "kein Projekt";
    }
    const int number = app->GetProjectList().Add(broken);
    const std::string blocker = tmp.File("Datei");
    std::ofstream(blocker) << "x";
    const std::string unsavable = blocker + "/Netz.prj";  // its folder lies under a file

    QDBusConnection callerBus = bus.Connect("caller");
    remotetest::ThreadCaller caller(callerBus, {RequestPart(646, QByteArray::fromStdString(unsavable) + '\0'),
                                    RequestPart(641, U32(uint32_t(number)))});
    ASSERT_TRUE(remotetest::PumpUntil([&] { return caller.Done(); }, 60000));
    const auto& answers = caller.Join();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].result, int(zebutil::kErrWrongState));
    EXPECT_EQ(answers[1].result, int(zebutil::kErrWrongState));
    EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes().front().text;
    EXPECT_FALSE(std::filesystem::exists(unsavable));

    // The open's status word: the file did not load.
    CGlbMem reply;
    EXPECT_EQ(DispatchHere(*app, RequestPart(641, U32(uint32_t(number))), reply), zebutil::kErrWrongState);
    ASSERT_EQ(reply.GetSize(), 2u);
    EXPECT_EQ(reply.GetPtr()[0], remote::ProjectHandlers::kOpenFailed);
    EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes().front().text;

    // The user's own open still says why.
    EXPECT_FALSE(Document(*app).OnOpenDocument(broken));
    EXPECT_EQ(boxes.Boxes().size(), 1u);
    Stop(app);
}

// Menu 174's commands reach the program's own request handlers.
TEST_F(DocTemplateTest, DiagnosticCommandsRunTheRequestHandlers)
{
    auto app = Start({});
    ASSERT_EQ(app->GetProjectList().Find("Ein neues Projekt"), 0);
    app->Frame()->ExecuteCommand(32830);  // "AddProject"
    EXPECT_GT(app->GetProjectList().Find("Ein neues Projekt"), 0);
    Stop(app);
}

// A refused remote close keeps the changes it would have discarded.
TEST_F(DocTemplateTest, RemoteCloseRefusedDuringATransferKeepsTheChanges)
{
    auto app = StartTransferring();
    CKorProjectDoc& document = Document(*app);
    ASSERT_TRUE(document.IsTransferRunning());
    document.SetModifiedFlag(true);
    CGlbMem reply;
    EXPECT_EQ(DispatchHere(*app, RequestPart(642), reply), zebutil::kErrWrongState);
    EXPECT_TRUE(document.IsModified());
    app->Frame()->ExecuteCommand(CKorProjectDoc::kIdStopTransfer);
    document.SetModifiedFlag(false);
    Stop(app);
}

}  // namespace

namespace {

// An operation of the user's that the program runs in its own loop; `start`
// begins it as the user would, `shown` finds it while it is in progress, `end`
// ends it as the user would.
struct Operation {
    const char* name;
    std::function<void()> start;
    std::function<QWidget*()> shown;
    std::function<void(QWidget*)> end;
    uint32_t busy = remote::kProgramBusy;  // what a refused change is answered
    bool stopRuns = false;                 // the transfer's stop is let through
};

template <class Window>
QWidget* TopLevel()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (dynamic_cast<Window*>(widget) && widget->isVisible()) return widget;
    return nullptr;
}

void Reject(QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); }

QWidget* OpenMenu() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }

void CloseMenu(QWidget* menu) { menu->close(); }

// A project of the devices "G0" ... below its master, shown and saved under the path.
void AddDevicesAndSave(CKorProjectDoc& document, int devices, const std::string& path)
{
    NvMaster& master = *document.GetMaster();
    for (int k = 0; k < devices; ++k) {
        auto* device = new NvDevice;
        device->CreateDevice(0);
        device->SetName("G" + std::to_string(k));
        master.AddChild(device);
    }
    document.UpdateAllViews();
    ASSERT_EQ(document.SaveAs(path), 0u);
}

}  // namespace

// Every change a remote caller asks for during an operation of the user's is
// refused busy at once, whichever loop the program runs in then: the save's
// progress pumping events per component, the modeless settings frame, the
// open-file dialog, the display dialog, and in the program's own loop an
// in-place editor or a menu of the menu bar; a context menu. The answer
// says a save runs during the save. The display dialog only shows values:
// the transfer's stop runs beside it. Once the operation ends, changes run.
TEST_F(DocTemplateTest, ChangesAreRefusedBusyDuringEachOperationOfTheUser)
{
    auto app = Start({});
    CKorProjectDoc& document = Document(*app);
    CXTreeCtrl& tree = *View(*app).GetTreeCtrl();
    tree.setCurrentItem(tree.topLevelItem(0));
    app->Frame()->ExecuteCommand(CKorProjectTreeCtrl::kIdMasterDevice);
    // The save's caller is served inside one of its pumps, whatever its length.
    AddDevicesAndSave(document, 30, tmp.File("Gross.prj"));
    QDBusConnection callerBus = bus.Connect("caller");

    CMainFrame& frame = *app->Frame();
    const auto device = [&tree] { return tree.topLevelItem(0)->child(0); };
    // The command with the master's item selected, or the device's.
    const auto command = [&](uint32_t id) { return [&frame, id] { frame.ExecuteCommand(id); }; };
    const auto deviceCommand = [&](uint32_t id) {
        return [&, id] {
            tree.setCurrentItem(device());
            frame.ExecuteCommand(id);
        };
    };
    const std::vector<Operation> operations = {
        {"window save", command(CKorProjectDoc::ID_FILE_SAVE), &TopLevel<CProgressIndicator>, [](QWidget*) {},
         remote::kSaveRuns},
        {"settings frame", deviceCommand(nvproject::kIdEditParameters), &TopLevel<XCfgFrameDlg>,
         [](QWidget* frame) { frame->findChild<QPushButton*>("1")->click(); }},
        {"open-file dialog", command(CKorProjectApp::ID_FILE_OPEN), &TopLevel<QFileDialog>, &Reject},
        {"display dialog", command(nvproject::kIdShowAllValues), &TopLevel<GrfxDlg>, &Reject,
         remote::kProgramBusy, true},
        {"in-place editor", deviceCommand(CXTreeCtrl::kIdRename),
         [&tree]() -> QWidget* { return tree.findChild<QLineEdit*>(QStringLiteral("label")); },
         [](QWidget* editor) { QTest::keyClick(editor, Qt::Key_Escape); }},
        {"menu bar menu", [&frame] { frame.menuBar()->setActiveAction(frame.menuBar()->actions().value(0)); },
         &OpenMenu, &CloseMenu},
        {"context menu",
         [&] { tree.OpenContextMenu(device(), tree.viewport()->mapToGlobal(tree.LabelArea(device()).center())); },
         &OpenMenu, &CloseMenu},
    };
    for (const Operation& operation : operations) {
        SCOPED_TRACE(operation.name);
        tree.setCurrentItem(tree.topLevelItem(0));
        document.SetModifiedFlag(std::string(operation.name) == "window save");
        std::unique_ptr<remotetest::ThreadCaller> caller;
        bool ended = false;
        // Polled from whatever loop runs: the caller's requests are served
        // as the operation's own pumping serves them.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            // A change let through may take the window along.
            const QPointer<QWidget> window = caller ? nullptr : operation.shown();
            if (!window) return;
            caller = std::make_unique<remotetest::ThreadCaller>(callerBus, PartsDuringADialog());
            QElapsedTimer clock;
            clock.start();
            while (!caller->Done() && clock.elapsed() < 60000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            if (window) operation.end(window);
            ended = true;
        });
        poll.start(0);
        remotetest::InEventLoop(operation.start);
        ASSERT_TRUE(remotetest::PumpUntil([&] { return ended && !operation.shown(); }, 60000));
        poll.stop();
        ASSERT_TRUE(caller);
        ExpectAnsweredAtOnce(caller->Join(), operation.busy, operation.stopRuns);

        CGlbMem reply;
        EXPECT_NE(DispatchHere(*app, RequestPart(516), reply), remote::kProgramBusy);
    }
    EXPECT_FALSE(document.IsModified());
    Stop(app);
}

// A second program's project, handed over while the settings frame is open,
// waits for the frame to end: the second program ends 0 at once, and the file
// opens afterwards as the user's own open would, asking to save the changed
// project first.
TEST_F(DocTemplateTest, AHandedOverProjectOpensOnceTheSettingsFrameHasEnded)
{
    auto app = Start({});
    CKorProjectDoc& document = Document(*app);
    CXTreeCtrl& tree = *View(*app).GetTreeCtrl();
    tree.setCurrentItem(tree.topLevelItem(0));
    app->Frame()->ExecuteCommand(CKorProjectTreeCtrl::kIdMasterDevice);
    const std::string other = tmp.File("Other.prj");
    ASSERT_EQ(document.SaveAs(other), 0u);
    ASSERT_EQ(document.SaveAs(tmp.File("Demo.prj")), 0u);
    tree.setCurrentItem(tree.topLevelItem(0)->child(0));
    remotetest::InEventLoop([&] { app->Frame()->ExecuteCommand(nvproject::kIdEditParameters); });
    QWidget* frame = TopLevel<XCfgFrameDlg>();
    ASSERT_NE(frame, nullptr);
    document.SetModifiedFlag(true);

    // The second program waits until this one takes its file: this thread serves it meanwhile.
    plat::testing::ScopedEnv session{"DBUS_SESSION_BUS_ADDRESS", bus.Address().toStdString()};
    plat::testing::Finished second;
    std::atomic<bool> ended{false};
    std::thread start([&] {
        second = plat::testing::RunToEnd(plat::testing::BesideTestProgram("KorQProject"), {other});
        ended = true;
    });
    const bool endedInTime = remotetest::PumpUntil([&] { return ended.load(); });
    start.join();
    ASSERT_TRUE(endedInTime);
    EXPECT_EQ(second.exitCode, 0) << second.err;
    // Taken, not opened: the frame still works on the Demo project.
    EXPECT_EQ(app->Frame()->windowTitle().toStdString(), "Demo - TALMIR Q Manager");
    EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes().front().text;

    boxes.QueueAnswer(IDNO);
    frame->findChild<QPushButton*>("1")->click();
    ASSERT_TRUE(remotetest::PumpUntil(
        [&] { return app->Frame()->windowTitle().toStdString() == "Other - TALMIR Q Manager"; }, 60000));
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].type & 0xF, uint32_t(MB_YESNOCANCEL));
    Stop(app);
}

// A project file dropped on the window while a save pumps events waits for
// the save: the saved file holds the saved project, and the dropped one
// opens afterwards.
TEST_F(DocTemplateTest, AProjectDroppedDuringASaveOpensAfterIt)
{
    auto app = Start({});
    CKorProjectDoc& document = Document(*app);
    CXTreeCtrl& tree = *View(*app).GetTreeCtrl();
    tree.setCurrentItem(tree.topLevelItem(0));
    app->Frame()->ExecuteCommand(CKorProjectTreeCtrl::kIdMasterDevice);
    const std::string small = tmp.File("Klein.prj"), large = tmp.File("Gross.prj");
    ASSERT_EQ(document.SaveAs(small), 0u);
    // The save pumps events at each component: the drop comes at one of them.
    AddDevicesAndSave(document, 30, large);
    const std::string saved = Tree(*app);
    document.SetModifiedFlag(true);

    QMimeData dropped;
    dropped.setUrls({QUrl::fromLocalFile(QString::fromStdString(small))});
    bool posted = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (posted || !TopLevel<CProgressIndicator>()) return;
        // As a drag from another program ends: it enters the window, then drops.
        const QPoint point(20, 20);
        QCoreApplication::postEvent(app->Frame(), new QDragEnterEvent(point, Qt::CopyAction, &dropped,
                                                                      Qt::NoButton, Qt::NoModifier));
        QCoreApplication::postEvent(app->Frame(), new QDropEvent(point, Qt::CopyAction, &dropped, Qt::NoButton,
                                                                 Qt::NoModifier));
        posted = true;
    });
    poll.start(0);
    remotetest::InEventLoop([&] { app->Frame()->ExecuteCommand(CKorProjectDoc::ID_FILE_SAVE); });
    poll.stop();
    ASSERT_TRUE(posted) << "the save showed no progress";
    EXPECT_TRUE(remotetest::PumpUntil(
        [&] { return app->Frame()->windowTitle().toStdString() == "Klein - TALMIR Q Manager"; }, 60000));
    EXPECT_EQ(Tree(*app), "Master\n  Ger\xE4t 1\n");
    EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes().front().text;

    ASSERT_TRUE(document.OnOpenDocument(large));
    EXPECT_EQ(Tree(*app), saved);
    Stop(app);
}

// A large save lets reads through all along: each is answered within 200 ms
// (stretched for the build), or within a third of what the save took, if that
// is longer (the sanitizer builds and a loaded machine slow the save and the
// answers alike, and a loaded machine may stall one answer for a while). A
// save that served reads only at its end, or once in its middle, would keep
// one waiting longer. Changes stay refused with "a save
// runs" until it ends.
TEST_F(DocTemplateTest, ReadsAreAnsweredThroughoutALargeSave)
{
    constexpr int kAnsweredWithinMs = 200;
    constexpr qint64 kShareOfTheSave = 3;
    auto app = Start({});
    CKorProjectDoc& document = Document(*app);
    // Large enough that the save answers some 30 requests on a quiet machine
    // with the normal build; a build that runs slower answers as many in a
    // smaller project.
    AddDevicesAndSave(document, int(300 / plat::testing::TimeScale()), tmp.File("Gross.prj"));
    document.SetModifiedFlag(true);
    std::vector<NvComponent*> devices;
    document.GetMaster()->CollectByClass(&NvDevice::runtimeClass, devices);
    ASSERT_FALSE(devices.empty());
    const std::vector<std::pair<QByteArray, int>> round = {
        {RequestPart(511), 0},
        {RequestPart(645), 0},
        {RequestPart(522, U32(devices.back()->GetId())), 0},
        {RequestPart(642), int(remote::kSaveRuns)},
    };
    std::vector<QByteArray> parts;
    for (int k = 0; k < 25; ++k)
        for (const auto& [part, result] : round) parts.push_back(part);

    QDBusConnection callerBus = bus.Connect("caller");
    std::unique_ptr<remotetest::ThreadCaller> caller;
    QElapsedTimer save;
    std::chrono::steady_clock::time_point saveEnded;
    remotetest::InEventLoop([&] {
        // The first request waits for the save's first chance to serve it.
        caller = std::make_unique<remotetest::ThreadCaller>(callerBus, parts);
        save.start();
        app->Frame()->ExecuteCommand(CKorProjectDoc::ID_FILE_SAVE);
        saveEnded = std::chrono::steady_clock::now();
    });
    const qint64 boundMs =
        std::max<qint64>(plat::testing::ScaledMs(kAnsweredWithinMs), save.elapsed() / kShareOfTheSave);
    EXPECT_FALSE(document.IsModified());
    ASSERT_TRUE(remotetest::PumpUntil([&] { return caller->Done(); }, 60000));
    const auto& answers = caller->Join();
    ASSERT_EQ(answers.size(), parts.size());
    // Only what the save answered counts: a loaded machine may end it before the last round.
    size_t duringSave = 0;
    for (size_t k = 0; k < answers.size() && answers[k].at < saveEnded; ++k, ++duringSave) {
        EXPECT_EQ(answers[k].result, round[k % round.size()].second) << k;
        EXPECT_LT(answers[k].ms, boundMs) << k;
    }
    EXPECT_GE(duringSave, 2 * round.size()) << "the save answered too few requests to judge it";
    RecordProperty("AnsweredDuringSave", int(duringSave));
    Stop(app);
}

namespace {

// A project of two devices whose first one talks to a simulated recorder on
// COM1, a terminal; the recorder stops answering on Stop().
class SilentRecorderTest : public DocTemplateTest {
protected:
    void SetUp() override
    {
        // The recorder program prints its terminal's path first.
        const std::string line = recorder.NextLine(10000);
        ASSERT_FALSE(line.empty());
        ASSERT_TRUE(plat::RegWriteString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Veltrax\\Zeb\\SerialPorts", "COM1", line));
    }
    // Gerät 1 on the recorder's line, Gerät 2 on none.
    NvDevice& AddDevices(CKorProjectApp& app)
    {
        CXTreeCtrl& tree = *View(app).GetTreeCtrl();
        for (int k = 0; k < 2; ++k) {
            tree.setCurrentItem(tree.topLevelItem(0));
            app.Frame()->ExecuteCommand(CKorProjectTreeCtrl::kIdMasterDevice);
        }
        std::vector<NvComponent*> nodes;
        Document(app).GetMaster()->CollectByClass(&NvDevice::runtimeClass, nodes);
        EXPECT_EQ(nodes.size(), 2u);
        auto& node = static_cast<NvDevice&>(*nodes[0]);
        ConnectTo(node, 1);
        return node;
    }
    // The device talks over COM<port>.
    void ConnectTo(NvDevice& node, int port)
    {
        KorDevice& device = *node.GetDevice();
        const std::string settings = tmp.File("line" + std::to_string(port) + ".kqd");
        EXPECT_NE(device.Export(settings), 0);
        const std::string portNr = std::to_string(port);
        for (const auto& [key, value] : {std::pair<const char*, const char*>{"Connection", "2"},
                                         {"PortNr", portNr.c_str()}, {"BaudRate", "115200"}})
            EXPECT_TRUE(plat::WritePrivateProfileString(CConnectionCfg::kSection, key, value, settings));
        device.Import(settings);
    }
    static QByteArray StateRequest(NvDevice& node) { return RequestPart(522, U32(node.GetId())); }
    // A 522 answered while the recorder still answers, then the recorder stops.
    void AnswerOnceThenStop(const QByteArray& state)
    {
        remotetest::ThreadCaller answering(bus.Connect("answering"), {state});
        ASSERT_TRUE(remotetest::PumpUntil([&] { return answering.Done(); }, 60000));
        ASSERT_EQ(answering.Join()[0].result, 0);
        ASSERT_EQ(::kill(recorder.Pid(), SIGSTOP), 0);
        stopped = true;
    }
    void TearDown() override
    {
        if (stopped) ::kill(recorder.Pid(), SIGCONT);
    }

    plat::testing::ChildProcess recorder{plat::testing::BesideTestProgram("zeb-simrecorder"),
                                         {"--pty", "--address", "3"}};
    bool stopped = false;
};

}  // namespace

// A remote 522 to a recorder that stopped answering waits for its device
// exchange beside the program's loop and is answered once that has ended:
// meanwhile the window takes input and another device's command runs, what
// would talk to the device or close its project is grey, other callers are
// answered within 2 s (changes busy, a 522 for the same device from what was
// read last).
TEST_F(SilentRecorderTest, ARemoteExchangeWithASilentRecorderLeavesTheProgramServing)
{
    auto app = Start({});
    NvDevice& node = AddDevices(*app);
    const QByteArray state = StateRequest(node);
    ASSERT_NO_FATAL_FAILURE(AnswerOnceThenStop(state));

    remotetest::ThreadCaller silent(bus.Connect("caller"), {state});
    ASSERT_TRUE(remotetest::PumpUntil([&] { return node.InUse(); }, 10000));
    EXPECT_TRUE(app->Frame()->isEnabled());
    // Nothing that would talk to the device or close its project.
    const auto toolBarEnabled = [&](uint32_t id) {
        app->Frame()->OnIdleUpdate();
        return app->Frame()->Action(id)->isEnabled();
    };
    for (const uint32_t id : {CKorProjectApp::ID_FILE_NEW, CKorProjectApp::ID_FILE_OPEN, CKorProjectApp::kIdStartTransfer})
        EXPECT_FALSE(toolBarEnabled(id)) << id;
    remotetest::ThreadCaller other(bus.Connect("other"),
                                   {RequestPart(511), RequestPart(645), RequestPart(642), state});
    ASSERT_TRUE(remotetest::PumpUntil([&] { return other.Done(); }, 60000));
    // The other device's settings frame opens and closes while the exchange runs.
    CXTreeCtrl& tree = *View(*app).GetTreeCtrl();
    tree.setCurrentItem(tree.topLevelItem(0)->child(1));
    remotetest::InEventLoop([&] { app->Frame()->ExecuteCommand(nvproject::kIdEditParameters); });
    QWidget* frame = TopLevel<XCfgFrameDlg>();
    ASSERT_NE(frame, nullptr);
    korproject::testing::Click(*static_cast<XCfgFrameDlg*>(frame), XCfgFrameDlg::kCancelId);
    EXPECT_TRUE(remotetest::PumpUntil([] { return !TopLevel<XCfgFrameDlg>(); }));
    EXPECT_FALSE(silent.Done()) << "the exchange had ended before the window and the other caller were served";

    ASSERT_EQ(::kill(recorder.Pid(), SIGCONT), 0);
    stopped = false;
    ASSERT_TRUE(remotetest::PumpUntil([&] { return silent.Done(); }, 60000));
    EXPECT_EQ(silent.Join()[0].result, 0);
    EXPECT_FALSE(node.InUse());
    for (const uint32_t id : {CKorProjectApp::ID_FILE_NEW, CKorProjectApp::ID_FILE_OPEN, CKorProjectApp::kIdStartTransfer})
        EXPECT_TRUE(toolBarEnabled(id)) << id;
    const std::vector<int> expected = {0, 0, int(remote::kDeviceExchangeRuns), 0};
    const auto& answers = other.Join();
    ASSERT_EQ(answers.size(), expected.size());
    for (size_t k = 0; k < answers.size(); ++k) {
        EXPECT_EQ(answers[k].result, expected[k]) << k;
        EXPECT_LT(answers[k].ms, 2000) << k;
    }
    CGlbMem reply;
    EXPECT_NE(DispatchHere(*app, RequestPart(516), reply), remote::kProgramBusy);
    Stop(app);
}

// A caller that leaves the bus while its 522 waits on a silent recorder: its
// state stays until the exchange has ended, its answer is dropped, and the
// program goes on answering the next callers.
TEST_F(SilentRecorderTest, ACallerThatLeavesDuringAnExchangeLeavesTheProgramServing)
{
    auto app = Start({});
    NvDevice& node = AddDevices(*app);
    const QByteArray state = StateRequest(node);
    ASSERT_NO_FATAL_FAILURE(AnswerOnceThenStop(state));

    {
        QDBusConnection leaving = bus.Connect("leaving");
        QDBusMessage call = QDBusMessage::createMethodCall(remote::kAutomationService, remote::kAutomationPath,
                                                           remote::kAutomationInterface, "ProcessRequest");
        call.setArguments({state});
        leaving.asyncCall(call, 60000);
        ASSERT_TRUE(remotetest::PumpUntil([&] { return node.InUse(); }, 10000));
    }
    QDBusConnection::disconnectFromBus("leaving");
    // Heard after the caller's leave: the bus tells the program of it first.
    remotetest::ThreadCaller next(bus.Connect("next"), {RequestPart(511)});
    ASSERT_TRUE(remotetest::PumpUntil([&] { return next.Done(); }, 10000));
    EXPECT_EQ(next.Join()[0].result, 0);

    ASSERT_EQ(::kill(recorder.Pid(), SIGCONT), 0);
    stopped = false;
    ASSERT_TRUE(remotetest::PumpUntil([&] { return !node.InUse(); }, 60000));
    remotetest::ThreadCaller later(bus.Connect("later"), {RequestPart(511), state});
    ASSERT_TRUE(remotetest::PumpUntil([&] { return later.Done(); }, 60000));
    for (const auto& answer : later.Join()) EXPECT_EQ(answer.result, 0);
    Stop(app);
}

// The system's stop while a caller's 522 waits on a silent recorder: the
// exchange is cancelled, its caller answered, another caller is answered or
// refused within 2 s, and the program ends 0 within 5 s.
TEST_F(SilentRecorderTest, AStopDuringAnExchangeEndsTheProgramAtOnce)
{
    const std::string path = tmp.File("Leise.prj");
    QByteArray state;
    {
        auto app = Start({});
        state = StateRequest(AddDevices(*app));
        ASSERT_EQ(Document(*app).SaveAs(path), 0u);
        Stop(app);
    }
    plat::testing::ScopedEnv session{"DBUS_SESSION_BUS_ADDRESS", bus.Address().toStdString()};
    plat::testing::ScopedEnv platform{"QT_QPA_PLATFORM", "offscreen"};
    plat::testing::ChildProcess program(plat::testing::BesideTestProgram("KorQProject"), {path});
    QDBusConnection probe = bus.Connect("probe");
    const auto answers = [&](const QByteArray& part, int result) {
        const QDBusMessage answer = remotetest::CallService(probe, "ProcessRequest", {part});
        return answer.type() == QDBusMessage::ReplyMessage && answer.arguments().value(0, -1).toInt() == result;
    };
    ASSERT_TRUE(remotetest::PumpUntil([&] { return answers(RequestPart(632), 0); }, 60000));
    ASSERT_NO_FATAL_FAILURE(AnswerOnceThenStop(state));
    remotetest::ThreadCaller silent(bus.Connect("caller"), {state});
    // An open of no project opens nothing; refused once the exchange uses the project.
    ASSERT_TRUE(remotetest::PumpUntil(
        [&] { return answers(RequestPart(641, U32(0)), int(remote::kDeviceExchangeRuns)); }, 10000));

    QElapsedTimer clock;
    clock.start();
    ASSERT_EQ(::kill(program.Pid(), SIGTERM), 0);
    remotetest::ThreadCaller other(bus.Connect("other"), {RequestPart(511)});
    EXPECT_EQ(program.Kill(SIGTERM), 0);
    EXPECT_LT(clock.elapsed(), 5000);
    ASSERT_TRUE(remotetest::PumpUntil([&] { return silent.Done() && other.Done(); }, 10000));
    EXPECT_NE(silent.Join()[0].result, -1) << "the program ended without answering its caller";
    EXPECT_LT(other.Join()[0].ms, 2000);
}

namespace {

// An act of the user's (or a caller's) that would remove or replace what an
// exchange uses. `before` runs before the exchange starts and may open a
// menu or a question, inside which `act` runs once the exchange has started
// (`act` ends it as the user ends it); without `before`, `act` runs at once.
struct RemovingAct {
    const char* name;
    std::function<void(const std::function<void()>& act)> before;
    std::function<void()> act;
    // A remote act's result; a local act shows a box instead.
    std::optional<uint32_t> remote;
};

// The acts on the first device while the recorder is silent.
class RemovingActTest : public SilentRecorderTest {
protected:
    void SetUp() override
    {
        SilentRecorderTest::SetUp();
        before = plat::SetMessageBoxHandler([this](const std::string& text, const std::string&, uint32_t type) {
            shown.push_back(text);
            if ((type & 0xF) == MB_YESNOCANCEL && onQuestion) return onQuestion();
            return plat::DefaultMessageBoxAnswer(type);
        });
    }
    void TearDown() override
    {
        plat::SetMessageBoxHandler(before);
        SilentRecorderTest::TearDown();
    }
    // A 522 whose exchange waits on the stopped recorder.
    void StartExchange(const QByteArray& state, NvDevice& node)
    {
        silent = std::make_unique<remotetest::ThreadCaller>(bus.Connect("silent"), std::vector<QByteArray>{state});
        ASSERT_TRUE(remotetest::PumpUntil([&] { return node.InUse(); }, 10000));
    }
    // The recorder answers again: the exchange ends with the device's state.
    void EndExchange(NvDevice& node)
    {
        ASSERT_TRUE(silent);
        ASSERT_EQ(::kill(recorder.Pid(), SIGCONT), 0);
        stopped = false;
        ASSERT_TRUE(remotetest::PumpUntil([&] { return silent->Done(); }, 60000));
        EXPECT_EQ(silent->Join()[0].result, 0);
        silent.reset();
        QDBusConnection::disconnectFromBus("silent");
        EXPECT_FALSE(node.InUse());
        ASSERT_EQ(::kill(recorder.Pid(), SIGSTOP), 0);
        stopped = true;
    }

    plat::MessageBoxHandler before;
    std::vector<std::string> shown;
    std::function<int()> onQuestion;
    std::unique_ptr<remotetest::ThreadCaller> silent;
};

// A popup's item, chosen as the user chooses it: the popup goes, its command runs.
void Choose(QMenu& menu, uint32_t id)
{
    QAction* action = menu.findChild<QAction*>(QString::number(id));
    ASSERT_NE(action, nullptr) << id;
    ASSERT_TRUE(action->isEnabled()) << id << ": the menu opened before the exchange offers it";
    menu.setActiveAction(action);
    QTest::keyClick(&menu, Qt::Key_Return);
}

}  // namespace

// Whatever would remove the first device, its node, its connection or the
// project while a caller's 522 waits on its silent recorder is refused as it
// acts, also from a menu or a question opened before the exchange started: a
// box says that a device exchange runs (a remote close or open gets
// 0x7000A), the tree, the project and the connection stay, and the caller
// gets the state of its device once the recorder answers.
TEST_F(RemovingActTest, NothingAnExchangeUsesGoesWhileItRuns)
{
    auto app = Start({});
    NvDevice& node = AddDevices(*app);
    CKorProjectDoc& document = Document(*app);
    const std::string project = tmp.File("Leise.prj");
    ASSERT_EQ(document.SaveAs(project), 0u);
    const std::string other = tmp.File("Anders.prj");
    ASSERT_EQ(document.SaveAs(other), 0u);
    ASSERT_EQ(document.SaveAs(project), 0u);
    const QByteArray state = StateRequest(node);
    ASSERT_NO_FATAL_FAILURE(AnswerOnceThenStop(state));

    CMainFrame& frame = *app->Frame();
    CXTreeCtrl& tree = *View(*app).GetTreeCtrl();
    const auto deviceItem = [&] { return tree.topLevelItem(0)->child(0); };
    // The device's context menu, open while `act` runs.
    const auto inContextMenu = [&](const std::function<void()>& act) {
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QPointer<QMenu> menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            poll.stop();
            act();
            if (menu && menu->isVisible()) menu->close();  // a failed step leaves nothing waiting
        });
        poll.start(0);
        remotetest::InEventLoop(
            [&] { tree.OpenContextMenu(deviceItem(), tree.viewport()->mapToGlobal(tree.LabelArea(deviceItem()).center())); });
    };
    const auto contextItem = [&](uint32_t id) {
        return [id] { Choose(*qobject_cast<QMenu*>(QApplication::activePopupWidget()), id); };
    };
    // The menu "Datei", open while `act` runs; its item runs as the menu goes.
    const auto inFileMenu = [&](const std::function<void()>& act) {
        frame.menuBar()->setActiveAction(frame.menuBar()->actions().value(0));
        ASSERT_TRUE(remotetest::PumpUntil([] { return QApplication::activePopupWidget() != nullptr; }, 10000));
        act();
        if (QWidget* menu = QApplication::activePopupWidget()) menu->close();
    };
    // What an item of a menu opened before runs, once the menu has gone.
    const auto fileItem = [&](uint32_t id) {
        return [&frame, id] {
            if (QWidget* menu = QApplication::activePopupWidget()) menu->close();
            remotetest::InEventLoop([&frame, id] { frame.ExecuteCommand(id); });
        };
    };
    // The question "save the changes?" open while `act` runs; answered "Nein".
    const auto inSaveQuestion = [&](uint32_t id) {
        return [&, id](const std::function<void()>& act) {
            document.SetModifiedFlag(true);
            onQuestion = [&] {
                act();
                return IDNO;
            };
            remotetest::InEventLoop([&frame, id] { frame.ExecuteCommand(id); });
            onQuestion = nullptr;
            document.SetModifiedFlag(false);
        };
    };
    std::optional<uint32_t> remoteResult;
    const auto request = [&](const QByteArray& part) {
        return [&, part] {
            CGlbMem reply;
            remoteResult = DispatchHere(*app, part, reply);
        };
    };
    // Another program's file, dropped on the window: it opens once the program is idle.
    const auto drop = [&] {
        QMimeData dropped;
        dropped.setUrls({QUrl::fromLocalFile(QString::fromStdString(other))});
        const QPoint point(20, 20);
        QDragEnterEvent enter(point, Qt::CopyAction, &dropped, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&frame, &enter);
        QDropEvent event(point, Qt::CopyAction, &dropped, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&frame, &event);
        remotetest::PumpUntil([&] { return !shown.empty(); }, 10000);
    };
    const uint32_t recent = CKorProjectApp::ID_FILE_MRU_FILE1;
    app->AddToRecentFileList(other);
    const std::vector<RemovingAct> acts = {
        {"Datei, Schlie\xDF" "en from the menu", inFileMenu, fileItem(CKorProjectDoc::ID_FILE_CLOSE), {}},
        {"Datei, Neu from the menu", inFileMenu, fileItem(CKorProjectApp::ID_FILE_NEW), {}},
        {"Datei, a recent project from the menu", inFileMenu, fileItem(recent), {}},
        {"L\xF6schen from the context menu", inContextMenu, contextItem(CKorProjectTreeCtrl::kIdDeleteDevice), {}},
        {"Verbindung zum Ger\xE4t einstellen from the context menu", inContextMenu,
         contextItem(nvproject::kIdConfigureConnection), {}},
        {"Nein to the question of Schlie\xDF" "en", inSaveQuestion(CKorProjectDoc::ID_FILE_CLOSE), [] {}, {}},
        {"Nein to the question of Neu", inSaveQuestion(CKorProjectApp::ID_FILE_NEW), [] {}, {}},
        {"Nein to the question of a recent project", inSaveQuestion(recent), [] {}, {}},
        {"close the window", {}, [&] { frame.close(); }, {}},
        {"drop a project file", {}, drop, {}},
        {"remote close", {}, request(RequestPart(642)), remote::kDeviceExchangeRuns},
        {"remote open", {}, request(RequestPart(641, U32(uint32_t(app->GetProjectList().Find(other))))),
         remote::kDeviceExchangeRuns},
    };
    const std::string exchangeRuns = zebutil::GetErrText(remote::kDeviceExchangeRuns, zebutil::LangDefault);
    const std::string treeBefore = Tree(*app);
    const std::string titleBefore = frame.windowTitle().toStdString();
    CConnectionCfg* const connection = node.GetDevice()->GetConnectionCfg();
    // A dialog that opens would wait for nobody: it counts and goes.
    int dialogs = 0;
    QTimer dialogGuard;
    QObject::connect(&dialogGuard, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            ++dialogs;
            dialog->reject();
        }
    });
    dialogGuard.start(100);
    for (const RemovingAct& act : acts) {
        SCOPED_TRACE(act.name);
        shown.clear();
        remoteResult.reset();
        const auto startAndAct = [&] {
            StartExchange(state, node);
            if (node.InUse()) act.act();
        };
        if (act.before)
            act.before(startAndAct);
        else
            startAndAct();
        ASSERT_TRUE(node.InUse()) << "the exchange ended early";
        if (act.remote) {
            EXPECT_EQ(remoteResult, act.remote);
        } else {
            ASSERT_FALSE(shown.empty());
            EXPECT_EQ(shown.back(), exchangeRuns);
        }
        EXPECT_EQ(dialogs, 0);
        EXPECT_EQ(Tree(*app), treeBefore);
        EXPECT_EQ(frame.windowTitle().toStdString(), titleBefore);
        EXPECT_TRUE(frame.isVisible());
        EXPECT_EQ(node.GetDevice()->GetConnectionCfg(), connection);
        ASSERT_NO_FATAL_FAILURE(EndExchange(node));
    }
    EXPECT_NE(frame.Action(recent), nullptr) << "a refused open keeps the recent project";
    Stop(app);
}

namespace {

// Both devices on a simulated recorder: the first one's on COM1 stops
// answering, the second one's on COM2 answers.
class TwoRecordersTest : public RemovingActTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(RemovingActTest::SetUp());
        const std::string line = second.NextLine(10000);
        ASSERT_FALSE(line.empty());
        ASSERT_TRUE(plat::RegWriteString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Veltrax\\Zeb\\SerialPorts", "COM2", line));
    }

    plat::testing::ChildProcess second{plat::testing::BesideTestProgram("zeb-simrecorder"),
                                       {"--pty", "--address", "3"}};
};

}  // namespace

// One device's exchange makes that device alone busy: while the first
// device's 522 waits on its silent recorder, commands on the second device,
// a stop of the transfer and a save are served; a close of the project, a
// command on the first device and the user's delete of it are refused with
// the text that a device exchange runs.
TEST_F(TwoRecordersTest, AnExchangeMakesOnlyItsOwnDeviceBusy)
{
    auto app = Start({});
    NvDevice& first = AddDevices(*app);
    std::vector<NvComponent*> nodes;
    Document(*app).GetMaster()->CollectByClass(&NvDevice::runtimeClass, nodes);
    auto& other = static_cast<NvDevice&>(*nodes[1]);
    ConnectTo(other, 2);
    ASSERT_EQ(Document(*app).SaveAs(tmp.File("Zwei.prj")), 0u);
    const QByteArray state = StateRequest(first);
    ASSERT_NO_FATAL_FAILURE(AnswerOnceThenStop(state));
    ASSERT_NO_FATAL_FAILURE(StartExchange(state, first));

    const QByteArray firstId = U32(first.GetId()), otherId = U32(other.GetId());
    const QByteArray copy = QByteArray::fromStdString(tmp.File("Kopie.prj")) + '\0';
    const struct {
        const char* name;
        QByteArray part;
        int result;
    } requests[] = {
        {"identification of the second", RequestPart(551, otherId + U32(cmdIdentification) + U32(0)), 0},
        {"start recording on the second", RequestPart(513, otherId + U16(1) + QByteArray(8, '\0')), 0},
        {"restart the second", RequestPart(523, otherId), 0},
        {"stop the transfer", RequestPart(516), 0},
        {"save", RequestPart(646, copy), 0},
        {"close", RequestPart(642), int(remote::kDeviceExchangeRuns)},
        {"restart the first", RequestPart(523, firstId), int(remote::kDeviceExchangeRuns)},
    };
    std::vector<QByteArray> parts;
    for (const auto& r : requests) parts.push_back(r.part);
    remotetest::ThreadCaller caller(bus.Connect("other"), parts);
    ASSERT_TRUE(remotetest::PumpUntil([&] { return caller.Done(); }, 120000));
    const auto& answers = caller.Join();
    ASSERT_EQ(answers.size(), std::size(requests));
    for (size_t k = 0; k < answers.size(); ++k) EXPECT_EQ(answers[k].result, requests[k].result) << requests[k].name;
    EXPECT_TRUE(std::filesystem::exists(tmp.File("Kopie.prj")));
    EXPECT_TRUE(first.InUse()) << "the exchange ended before the others were served";

    CXTreeCtrl& tree = *View(*app).GetTreeCtrl();
    tree.setCurrentItem(tree.topLevelItem(0)->child(0));
    shown.clear();
    remotetest::InEventLoop([&] { app->Frame()->ExecuteCommand(CKorProjectTreeCtrl::kIdDeleteDevice); });
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], zebutil::GetErrText(remote::kDeviceExchangeRuns, zebutil::LangDefault));
    EXPECT_EQ(tree.topLevelItem(0)->childCount(), 2);
    ASSERT_NO_FATAL_FAILURE(EndExchange(first));
    Stop(app);
}
