/*
 * Exercises the main window from outside: its start geometry, its two status panes, its menus and
 * tool bar, the route a command takes through the attached targets, and the help ids it sends.
 * Most state comes in through the profile, so a test writes its entries before it constructs a
 * CMainFrame and reads them back after close(). Idle updates are called by hand with
 * OnIdleUpdate() rather than waited for. The screen test starts the test program again in child
 * processes, since a screen layout is chosen when a program starts.
 */
#include "PLATFORM/command/CmdUI.h"
#include "KORPROJECT/app/ui/frame/ElidedPane.h"
#include "KORPROJECT/app/ui/frame/MainFrame.h"
#include "KORPROJECT/app/ui/tests/DialogTestSupport.h"
#include "PLATFORM/profile/AppProfile.h"
#include "PLATFORM/testing/ChildProcess.h"
#include "PLATFORM/testing/TempDir.h"
#include "PLATFORM/ui/help/Help.h"
#include "PLATFORM/ui/text/Cp1252.h"
#include "WVS/memory/GlbMem.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTest>
#include <QToolBar>
#include <QWindow>

#include <optional>
#include <vector>

namespace korproject::testing {
namespace {

using MainFrameTest = DialogTest;

TEST_F(MainFrameTest, GeometryFromTheProfileIsCorrected)
{
    // An empty optional stands for an entry that is missing from the profile, which is a different
    // input from a stored zero.
    struct Case {
        std::optional<int32_t> width, height, x, y;
        int wantX, wantY, wantWidth, wantHeight;
    };
    // Each coordinate is corrected on its own. In the second row the width 5000 falls back to 640
    // and the x of -10 becomes 0, while the missing height gives 480. In the third row the height
    // 2048 is still accepted, although it is far above the default, and the width beside it stays
    // 640.
    const Case cases[] = {
        {{}, {}, {}, {}, 0, 0, 640, 480},
        {5000, {}, -10, {}, 0, 0, 640, 480},
        {{}, 2048, {}, {}, 0, 0, 640, 2048},
        {800, 600, 30, 40, 30, 40, 800, 600},
    };
    for (const Case& c : cases) {
        // The profile outlives one turn of the loop, so the four entries are removed first.
        // Without this, the third row would still find the width 5000 and the x of -10 that the
        // second row wrote.
        plat::DeleteProfileEntry("Window", "Width");
        plat::DeleteProfileEntry("Window", "Height");
        plat::DeleteProfileEntry("Window", "Position x");
        plat::DeleteProfileEntry("Window", "Position y");
        if (c.width) plat::WriteProfileInt("Window", "Width", *c.width);
        if (c.height) plat::WriteProfileInt("Window", "Height", *c.height);
        if (c.x) plat::WriteProfileInt("Window", "Position x", *c.x);
        if (c.y) plat::WriteProfileInt("Window", "Position y", *c.y);
        // The frame is constructed after the entries are written and is not shown, so the numbers
        // below are those the constructor set, before a window system can move or resize anything.
        CMainFrame frame;
        EXPECT_EQ(frame.x(), c.wantX);
        EXPECT_EQ(frame.y(), c.wantY);
        EXPECT_EQ(frame.width(), c.wantWidth);
        EXPECT_EQ(frame.height(), c.wantHeight);
    }
}

// A first start's window takes the default size where the screen has room for
// it and its frame, and shrinks where not, once the frame is known: the whole
// window, status bar and frame, lies on the screen.
TEST_F(MainFrameTest, FirstStartFitsTheScreenWithItsFrame)
{
    CMainFrame frame;
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    // The margins come from the window system and are known once the window is exposed, hence the
    // wait above. A platform without window frames gives null margins, and the test then has
    // nothing to measure.
    const QMargins margins = frame.windowHandle()->frameMargins();
    if (margins.isNull()) {
        GTEST_SKIP() << "this platform puts no frame around windows";
    }
    const QRect available = frame.screen()->availableGeometry();
    // The size expected is that of the client area. With an available area of 600 x 400 and
    // margins of 4 on each side, 592 x 392 is left, and boundedTo() takes the smaller value in
    // each direction, so 592 x 392 is wanted. On a large screen the result stays 640 x 480.
    const QSize inside = QSize(640, 480).boundedTo(
        available.size() - QSize(margins.left() + margins.right(), margins.top() + margins.bottom()));
    // The size is polled for up to five seconds because the correction may follow the exposure,
    // when the frame's margins have become known.
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame.size() == inside; }, 5000))
        << frame.width() << "x" << frame.height();
    // This checks the position as well as the size: a window of the right size still fails here if
    // its title bar or an edge lies off the screen. The screen's own origin counts, which need not
    // be 0,0.
    EXPECT_TRUE(available.contains(frame.frameGeometry()))
        << frame.frameGeometry().x() << "," << frame.frameGeometry().y() << " on " << available.x() << ","
        << available.y();
}

// The same first start on screens no larger than the default, and on one
// away from the origin, each in a program of its own.
TEST(MainFrameScreenTest, FirstStartFitsSmallScreens)
{
    // The first screen is exactly the default size, so only the frame makes the window shrink. The
    // second is smaller in both directions. The third has its origin at 1000,200, where a window
    // placed at 0,0 would be off the screen.
    const struct {
        int x, y, width, height;
    } screens[] = {{0, 0, 640, 480}, {0, 0, 600, 400}, {1000, 200, 640, 480}};
    plat::testing::TempDir tmp;
    for (const auto& s : screens) {
        // The name also makes the config file's name, so it has to differ for each row: 640x480+0,
        // 600x400+0 and 640x480+1000. Without the x part the first and third rows would share one.
        const std::string name = std::to_string(s.width) + "x" + std::to_string(s.height) + "+" + std::to_string(s.x);
        SCOPED_TRACE(name);
        const std::string config =
            tmp.Write(name + ".json", "{\"screens\": [{\"name\": \"small\", \"x\": " + std::to_string(s.x) +
                                          ", \"y\": " + std::to_string(s.y) + ", \"width\": " +
                                          std::to_string(s.width) + ", \"height\": " + std::to_string(s.height) +
                                          "}]}");
        // The offscreen platform reads its screens from the config file when the application
        // object is made, so this process cannot switch to another layout. The child runs the
        // single test named by the filter.
        const plat::testing::Finished run = plat::testing::RunToEnd(
            plat::testing::BesideTestProgram("KorQProjectUi_tests"),
            {"-platform", "offscreen:configfile=" + config,
             "--gtest_filter=MainFrameTest.FirstStartFitsTheScreenWithItsFrame"});
        EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
        // The exit code alone proves too little, because a run whose filter matches nothing, or
        // whose test is skipped, also ends with 0. The output therefore has to report one passed
        // test and no skipped one.
        EXPECT_NE(run.out.find("[  PASSED  ] 1 test"), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find("SKIPPED"), std::string::npos) << run.out;
    }
}

TEST_F(MainFrameTest, ClosingStoresTheGeometryUnlessMinimised)
{
    {
        // The inner block destroys the first frame before the second is made, so the values read
        // below come from its close() and not from a window that is still open.
        CMainFrame frame;
        frame.setGeometry(50, 60, 700, 500);
        frame.show();
        frame.close();
    }
    EXPECT_EQ(plat::GetProfileInt("Window", "Width", 0), 700);
    EXPECT_EQ(plat::GetProfileInt("Window", "Height", 0), 500);
    CMainFrame minimised;
    minimised.setGeometry(10, 10, 300, 200);
    minimised.showMinimized();
    // The checks on the first frame have already run at this point, so a platform that cannot
    // minimise skips just the second half.
    if (!minimised.isMinimized()) {
        GTEST_SKIP() << "this platform does not minimise";
    }
    minimised.close();
    // The minimised window was given a width of 300. Finding 700 shows that its close() left the
    // entry of the first frame alone.
    EXPECT_EQ(plat::GetProfileInt("Window", "Width", 0), 700);
}

TEST_F(MainFrameTest, TransferPaneFollowsTheTransferState)
{
    CMainFrame frame;
    TransferState state;
    // The lambda reads the local state by reference, so assigning to it in the loop is enough; the
    // frame picks the new values up at the next OnIdleUpdate().
    frame.SetTransferStateSource([&] { return state; });
    struct Case {
        bool running, saving;
        const char* shown;
    };
    // The literals are split after \xFC because the following b is a hex digit and would be read
    // as part of the escape. While data is saved the path is shortened to its last three parts:
    // /home/u/Messungen/Anlage 4/Netz/DATA3 shows as /.../Anlage 4/Netz/DATA3.
    for (const Case& c : {Case{false, false, ""}, Case{true, false, "Daten\xFC" "bertragung l\xE4uft"},
                          Case{true, true, "Daten\xFC" "bertragung l\xE4uft  => /.../Anlage 4/Netz/DATA3"}}) {
        state = {c.running, c.saving, "/home/u/Messungen/Anlage 4/Netz/DATA3"};
        frame.OnIdleUpdate();
        EXPECT_EQ(frame.TransferPane()->text(), plat::Cp1252ToQString(c.shown));
    }
    EXPECT_EQ(frame.TransferPane()->objectName(), "59144");
    // The frame is made wide so that the pane can have its full width, which has to hold at least
    // 59 characters as wide as a #. The events are processed first so that the layout is done.
    frame.resize(1600, 480);
    frame.show();
    QApplication::processEvents();
    EXPECT_GE(frame.TransferPane()->width(), frame.TransferPane()->fontMetrics().horizontalAdvance("#") * 59);
}

// At the size a first start gives the window, a device's failure can be read
// beside a running transfer; what does not fit is cut in the middle and shown
// whole as the tooltip.
TEST_F(MainFrameTest, FailureLineStaysReadableAtTheDefaultSize)
{
    CMainFrame frame;
    TransferState state{true, true, "/home/engineer/Messungen/Umspannwerk Nord/Demo/DATA1"};
    frame.SetTransferStateSource([&] { return state; });
    frame.resize(640, 480);
    frame.show();
    frame.OnIdleUpdate();
    const QString failure = QString::fromUtf8(
        "Datenübertragung von Gerät Gerät 1 fehlgeschlagen: Fehler bei der seriellen Ein-/Ausgabe.");
    frame.ShowStatusLine(failure);
    QApplication::processEvents();

    auto* message = static_cast<CElidedPane*>(frame.MessagePane());
    // Grabbing makes the pane paint itself at its present size, so ShownText() is read after a
    // paint even if none has been delivered yet.
    message->grab();
    EXPECT_TRUE(message->ShownText().contains(QString::fromUtf8("Gerät 1"))) << message->ShownText().toStdString();
    EXPECT_TRUE(message->ShownText().contains("fehlgeschlagen")) << message->ShownText().toStdString();
    // Whether the line fits depends on the font. The tooltip is checked when something was cut
    // out; an uncut line needs none.
    if (message->ShownText() != failure) {
        EXPECT_EQ(message->toolTip(), failure);
    }
    EXPECT_TRUE(static_cast<CElidedPane*>(frame.TransferPane())->ShownText().startsWith(QString::fromUtf8("Datenübertragung läuft")));

    // A menu prompt covers the line only while it is shown.
    QStatusTipEvent prompt("Neues Projekt anlegen");
    QApplication::sendEvent(&frame, &prompt);
    EXPECT_EQ(frame.MessagePane()->text(), "Neues Projekt anlegen");
    // An empty status tip is what Qt sends when the pointer leaves a menu item. The pane must then
    // go back to the failure line, so the prompt may not overwrite the stored text.
    QStatusTipEvent none(QString{});
    QApplication::sendEvent(&frame, &none);
    EXPECT_EQ(frame.MessagePane()->text(), failure);
}

// Turns a list of actions into their command ids, read from the object names, with "-" for a
// separator, so that order and grouping are compared in one step.
std::vector<QString> ActionIds(const QList<QAction*>& actions)
{
    std::vector<QString> ids;
    for (const QAction* action : actions) ids.push_back(action->isSeparator() ? "-" : action->objectName());
    return ids;
}

TEST_F(MainFrameTest, MenusAndToolBarCarryTheCommandIds)
{
    CMainFrame frame;
    const QList<QAction*> menus = frame.menuBar()->actions();
    ASSERT_EQ(menus.size(), 5) << "no diagnostic menu while logging is off";
    // One row for each menu, from left to right. Logging is off here, which leaves five menus; the
    // command routing test further down switches it on and gets a sixth.
    const std::vector<std::vector<QString>> want = {
        {"57600", "57601", "57602", "57603", "57604", "-", "32816", "32819", "-", "57607", "57609", "57606", "-",
         "57616", "-", "57665"},
        {"32793", "32794"},
        {"32810"},
        {"32817", "32838"},
        {"57670", "57664"}};
    for (int i = 0; i < menus.size(); ++i) EXPECT_EQ(ActionIds(menus[i]->menu()->actions()), want[size_t(i)]) << i;
    EXPECT_EQ(menus[1]->text(), plat::Cp1252ToQString("&Daten\xFC" "bertragung"));
    auto* toolBar = frame.findChild<QToolBar*>("59392");
    ASSERT_NE(toolBar, nullptr);
    EXPECT_EQ(ActionIds(toolBar->actions()),
              (std::vector<QString>{"57600", "57601", "57603", "-", "32793", "32794", "-", "57607"}));
    EXPECT_EQ(frame.Action(57600)->shortcut(), QKeySequence(QKeySequence::New));
    EXPECT_EQ(frame.Action(57607)->shortcut(), QKeySequence(QKeySequence::Print));
}

TEST_F(MainFrameTest, RecentProjectsTakeTheirPlaceInTheFileMenu)
{
    CMainFrame frame;
    QMenu* file = frame.menuBar()->actions()[0]->menu();
    // With no recent projects the entry 57616 stays in the menu as a disabled placeholder.
    EXPECT_FALSE(frame.Action(57616)->isEnabled());
    frame.SetRecentFiles({"/home/u/Messungen/Anlage 4/Netz.prj", "/a.prj"});
    std::vector<QString> ids = ActionIds(file->actions());
    // The first project takes over the placeholder's id and the second gets the next one, 57617,
    // inserted directly behind it. The last five entries show that the separators and the exit
    // command after them keep their places.
    EXPECT_EQ(std::vector<QString>(ids.end() - 5, ids.end()), (std::vector<QString>{"-", "57616", "57617", "-", "57665"}));
    EXPECT_EQ(frame.Action(57616)->text(), "&1 /.../Messungen/Anlage 4/Netz.prj");
    EXPECT_EQ(frame.Action(57617)->text(), "&2 /a.prj");
    frame.SetRecentFiles({});
    ids = ActionIds(file->actions());
    EXPECT_EQ(std::vector<QString>(ids.end() - 4, ids.end()), (std::vector<QString>{"-", "57616", "-", "57665"}));
    // Emptying the list takes the added entry away again, so looking it up gives null, while 57616
    // remains as the placeholder.
    EXPECT_EQ(frame.Action(57617), nullptr);
}

// A view that takes a few commands, as the selected component does.
class ViewTarget : public CCmdTarget {
public:
    // The two commands record that they ran. The two update handlers change an item's state or
    // text without handling its command, so the test can tell the effect of an update from that of
    // a command.
    ViewTarget()
    {
        OnCommand(32825, [this] { ran.push_back(32825); });
        OnCommand(57601, [this] { ran.push_back(57601); });
        OnUpdateCommandUI(57603, [](CCmdUI* item) { item->Enable(false); });
        OnUpdateCommandUI(32810, [](CCmdUI* item) { item->SetText("Kleine Symbole"); });
    }
    std::vector<uint32_t> ran;
};

// Handles the one command 57664, which ViewTarget does not take, so the counter shows that a
// command the view declined reached the application.
class AppTarget : public CCmdTarget {
public:
    AppTarget() { OnCommand(57664, [this] { ++abouts; }); }
    int abouts = 0;
};

TEST_F(MainFrameTest, CommandsGoViewThenApplicationThenFrame)
{
    // Written before the frame is constructed, which then has the sixth, diagnostic menu checked
    // below.
    plat::WriteProfileInt("Settings", "Logging", 1);
    CMainFrame frame;
    ViewTarget view;
    AppTarget app;
    frame.SetViewTarget(&view);
    frame.SetAppTarget(&app);
    std::vector<RequestHandlerId> requests;
    // Stands in for the request handlers and notes which one was called. This makes a command
    // carried out by the frame itself visible to the test; 0 is returned and the two memory blocks
    // are left untouched.
    frame.SetRequestHandlers([&](RequestHandlerId handler, CGlbMem&, CGlbMem&) {
        requests.push_back(handler);
        return 0u;
    });
    frame.Action(32825)->trigger();  // the device takes it first
    frame.Action(32835)->trigger();  // only the frame has it
    frame.Action(57664)->trigger();
    EXPECT_EQ(view.ran, (std::vector<uint32_t>{32825}));
    // A single request was made, the one for 32835. The command 32825, which ran just before,
    // ended at the view and did not go on to the frame.
    EXPECT_EQ(requests, (std::vector<RequestHandlerId>{RequestHandlerId::kGetDevState}));
    EXPECT_EQ(app.abouts, 1);

    const QList<QAction*> menus = frame.menuBar()->actions();
    ASSERT_EQ(menus.size(), 6);
    EXPECT_EQ(menus[5]->menu()->objectName(), "174");
    EXPECT_EQ(menus[5]->menu()->actions().size(), 14);

    // Update handlers run when a menu is updated or the frame is idle, not when targets are set.
    // Both are done by hand before the states are read.
    for (QAction* menu : menus) frame.UpdateMenu(menu->menu());
    frame.OnIdleUpdate();
    struct Case {
        uint32_t id;
        bool enabled;
    };
    // 57601 is enabled because the view handles it, and 57664 because the application does. 57603
    // is off by the view's update handler, and 57600, which neither target handles, is off too.
    for (const Case& c : {Case{57601, true}, Case{57603, false}, Case{57600, false}, Case{57664, true},
                          Case{32835, true}, Case{32843, false}, Case{57665, true}})
        EXPECT_EQ(frame.Action(c.id)->isEnabled(), c.enabled) << c.id;
    EXPECT_EQ(frame.Action(32810)->text(), "Kleine Symbole");
}

TEST_F(MainFrameTest, HelpIsFilteredForSomeCommands)
{
    std::vector<uint32_t> shown;
    plat::SetHelpHandler([&](const std::string&, uint32_t id) { shown.push_back(id); });
    CMainFrame frame;
    // The first three ids bring up no help. 32793 gives 0x10000 + 32793 = 98329, and 0, meaning
    // that no command is tracked, gives the general page 0x20000 + 128 = 131200. The F1 key sent
    // afterwards adds that page a second time.
    for (uint32_t tracking : {32819u, 32810u, 57600u, 32793u, 0u}) frame.OnCommandHelp(tracking);
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(&frame, &f1);
    // The handler is global and refers to the local vector, so it is removed before the vector
    // goes out of scope.
    plat::SetHelpHandler({});
    EXPECT_EQ(shown, (std::vector<uint32_t>{0x10000 + 32793, 0x20000 + 128, 0x20000 + 128}));
}

}  // namespace
}  // namespace korproject::testing
