#include "COMM/redirector/RedirPort.h"
#include "KORPROJECT/app/core/AppStrings.h"
#include "KORPROJECT/app/ui/app/KorProjectApp.h"
#include "KORPROJECT/app/ui/frame/MainFrame.h"
#include "KORPROJECT/project/DeviceMgr.h"
#include "KORPROJECT/project/ProjectList.h"
#include "KORPROJECT/remote/AutomationNames.h"
#include "KORPROJECT/remote/tests/FakeDocuments.h"
#include "KORPROJECT/remote/ui/CChoosePortsDlg.h"
#include "KORPROJECT/remote/ui/tests/DBusTestSupport.h"
#include "PLATFORM/gdi/Bitmap.h"
#include "PLATFORM/profile/AppProfile.h"
#include "PLATFORM/profile/KeyStore.h"
#include "PLATFORM/sync/Thread.h"
#include "PLATFORM/system/ModulePath.h"
#include "PLATFORM/system/StopSignals.h"
#include "PLATFORM/testing/ChildProcess.h"
#include "PLATFORM/testing/MessageBoxRecorder.h"
#include "PLATFORM/testing/ScopedEnv.h"
#include "PLATFORM/testing/TempDir.h"
#include "PLATFORM/ui/help/Help.h"
#include "PLATFORM/ui/text/Cp1252.h"
#include "VASKO32/timer/VkTimerDriver.h"
#include "WVS/log/Log.h"

#include <QAction>
#include <QApplication>
#include <QDBusConnectionInterface>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <pthread.h>
#include <sys/types.h>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using remotetest::PrivateBus;
using remotetest::PumpUntil;

constexpr const char* kSettings = "Settings";

// The document template's part of a start, as calls in their order.
class RecordingTemplate : public ProjectTemplate {
public:
    RecordingTemplate(std::vector<std::string>& calls, bool succeed) : m_calls(calls), m_succeed(succeed) {}

    void Bind(CKorProjectApp& app) override { m_calls.push_back(app.Frame() ? "bind to frame" : "bind"); }
    bool OpenNewDocument() override { return Call("new"); }
    bool OpenDocumentFile(const std::string& path) override { return Call("open " + path); }
    bool PrintFile(const std::string& path) override { return Call("print " + path); }
    bool CanCloseFrame(bool clientsHold) override
    {
        m_calls.push_back(clientsHold ? "close? held" : "close?");
        return !clientsHold;
    }
    DocumentService& Documents() override { return m_documents; }

private:
    bool Call(const std::string& what)
    {
        m_calls.push_back(what);
        return m_succeed;
    }

    std::vector<std::string>& m_calls;
    bool m_succeed;
    remotetest::FakeDocuments m_documents;
};

// A start of the application object in this process: a profile, a runtime
// folder and a session bus of the test's own, recorded message boxes.
class KorProjectAppTest : public plat::testing::TempDirTest {
protected:
    CKorProjectApp::Options Options(std::vector<std::string> args, QString busAddress = {}) const
    {
        CKorProjectApp::Options options;
        options.args = std::move(args);
        options.busAddress = busAddress.isEmpty() ? bus.Address() : busAddress;
        options.automationIdleMs = 200;
        options.proxyWaits.aliveMs = 20;
        options.proxyWaits.lineMs = 0;
        return options;
    }

    std::unique_ptr<CKorProjectApp> MakeApp(CKorProjectApp::Options options) const
    {
        int argc = 0;
        return std::make_unique<CKorProjectApp>(argc, nullptr, std::move(options));
    }

    // Runs the program; once its loop runs, `whileRunning` looks at it and the
    // main window is closed as the user would (unless closeWindow is false).
    // A loop still running after 30 s ends with status 99.
    static int RunAndClose(CKorProjectApp& app, const std::function<void()>& whileRunning = {},
                           bool closeWindow = true)
    {
        QTimer closer;
        closer.setSingleShot(true);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (whileRunning) whileRunning();
            if (closeWindow && app.Frame()) app.Frame()->close();
        });
        closer.start(0);
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        guard.start(30000);
        return app.Run();
    }

    static bool AutomationObjectServed(PrivateBus& on)
    {
        QDBusConnection probe = on.Connect("probe");
        return probe.interface()->isServiceRegistered(remote::kAutomationService);
    }

    plat::testing::ScopedEnv registry{"ZEB_REGISTRY_DIR", tmp.Path()};
    plat::testing::ScopedEnv runtime{"XDG_RUNTIME_DIR", tmp.Path()};
    plat::testing::MessageBoxRecorder boxes;
    PrivateBus bus;
};

TEST_F(KorProjectAppTest, EmptyProfileOrAMissingLanguageStartsOnTheProgramsOwnTexts)
{
    struct Case {
        const char* language;  // none: the profile is empty
        const char* helpSuffix;
    };
    for (const Case c : {Case{nullptr, "GR.HLP"}, Case{"UK", "UK.HLP"}}) {
        plat::SetProfileKey("VELTRAX", "TALMIR Q Manager");
        if (c.language) plat::WriteProfileString(kSettings, "Language", c.language);
        auto app = MakeApp(Options({}));
        bool served = false;
        std::string title;
        EXPECT_EQ(RunAndClose(*app,
                              [&] {
                                  served = AutomationObjectServed(bus);
                                  title = plat::QStringToCp1252(app->Frame()->windowTitle());
                              }),
                  0);
        const char* name = c.language ? c.language : "empty";
        EXPECT_EQ(plat::GetAppHelpFile(), plat::ExecutablePath() + c.helpSuffix) << name;
        EXPECT_EQ(title, "TALMIR Q Manager") << name;
        EXPECT_TRUE(served) << name;
        EXPECT_TRUE(boxes.Boxes().empty()) << name;
        // The print font's keys exist after every start.
        EXPECT_EQ(plat::GetProfileString("ParPrintFont", "Name", ""), "Courier New") << name;
        EXPECT_EQ(plat::GetProfileInt("ParPrintFont", "Height", 0), 50) << name;
        // The closed window left its geometry, as the user's close does.
        EXPECT_EQ(plat::GetProfileInt("Window", "Width", 0), 640) << name;
    }
    CBitmap master;
    EXPECT_TRUE(master.LoadBitmap(153));
    EXPECT_EQ(master.Width(), 32);
}

// The libraries' windows open on the program's thread only, and their timers
// (the device transfers that fall due) need a driver on it.
TEST_F(KorProjectAppTest, TheProgramsThreadShowsTheLibrariesWindowsAndRunsTheirTimers)
{
    auto app = MakeApp(Options({}));
    bool gui = false, other = true, timers = false;
    EXPECT_EQ(RunAndClose(*app,
                          [&] {
                              gui = plat::IsGuiThread();
                              std::thread([&] { other = plat::IsGuiThread(); }).join();
                              timers = VkTimerDriver::MakeDefault() != nullptr;
                          }),
              0);
    EXPECT_TRUE(gui);
    EXPECT_FALSE(other);
    EXPECT_TRUE(timers);
}

TEST_F(KorProjectAppTest, ALanguageTableLastsUntilTheShutDownTheDeviceManagerLonger)
{
    // The table lies beside the program, as "<program><language>.lng".
    const std::string table = plat::ExecutablePath() + "Q9.lng";
    {
        std::FILE* file = std::fopen(table.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs("[Strings]\r\n57344=TALMIR Q Manager (Q9)\r\n", file);
        std::fclose(file);
    }
    plat::SetProfileKey("VELTRAX", "TALMIR Q Manager");
    plat::WriteProfileString(kSettings, "Language", "Q9");
    auto app = MakeApp(Options({}));
    std::string running;
    EXPECT_EQ(RunAndClose(*app, [&] { running = plat::QStringToCp1252(app->Frame()->windowTitle()); }), 0);
    std::remove(table.c_str());
    EXPECT_EQ(running, "TALMIR Q Manager (Q9)");
    EXPECT_EQ(korproject::LoadString(korproject::kStrAppTitle), "TALMIR Q Manager");
    // The device manager registry ends with the application object.
    EXPECT_NE(DeviceMgr::Instance()->GetDeviceMgr(0), nullptr);
    app.reset();
    EXPECT_EQ(DeviceMgr::Instance()->GetDeviceMgr(0), nullptr);
    DeviceMgr::Destroy();
}

TEST_F(KorProjectAppTest, RedirectorThatCannotStartShowsItsBoxOnlyWithAWindow)
{
    // No communication server is registered: the proxy cannot start.
    struct Case {
        const char* name;
        bool automation;
        size_t boxes;
    };
    for (const Case c : {Case{"automation", true, 0}, Case{"window", false, 1}}) {
        plat::SetProfileKey("VELTRAX", "TALMIR Q Manager");
        plat::WriteProfileInt(kSettings, "UseRedirector", 1);
        plat::testing::MessageBoxRecorder recorder;
        auto app = MakeApp(Options(c.automation ? std::vector<std::string>{"--automation"} : std::vector<std::string>{}));
        // For automation the program ends by itself once no caller comes.
        EXPECT_EQ(RunAndClose(*app, {}, !c.automation), 0) << c.name;
        ASSERT_EQ(recorder.Boxes().size(), c.boxes) << c.name;
        if (c.boxes) {
            EXPECT_EQ(recorder.Boxes()[0].text.rfind("Es gab Probleme beim Start des Kommunikationsservers:\n", 0), 0u)
                << recorder.Boxes()[0].text;
        }
    }
}

TEST_F(KorProjectAppTest, AutomationEndsByItselfWithoutACallerAndNeedsABus)
{
    plat::SetProfileKey("VELTRAX", "TALMIR Q Manager");
    struct Case {
        const char* name;
        std::vector<std::string> args;
        QString bus;  // empty: the test's own
        int status;
    };
    const Case cases[] = {
        {"automation ends", {"--automation"}, {}, 0},
        {"automation without a bus", {"--automation"}, "unix:path=/nonexistent/bus", 1},
        {"window without a bus", {}, "unix:path=/nonexistent/bus", 0},
        {"usage", {"--bogus"}, {}, 2},
    };
    for (const Case& c : cases) {
        auto app = MakeApp(Options(c.args, c.bus));
        EXPECT_EQ(RunAndClose(*app, {}, c.args.empty()), c.status) << c.name;
        EXPECT_TRUE(boxes.Boxes().empty()) << c.name;
    }
}

TEST_F(KorProjectAppTest, ProjectsOpenedOrSavedAreListedOnce)
{
    auto app = MakeApp(Options({}));
    ASSERT_TRUE(app->InitInstance());
    for (const char* path : {"/home/u/Netz.prj", "/home/u/Anlage.prj", "/home/u/Netz.prj"})
        app->AddToRecentFileList(path);
    EXPECT_EQ(plat::GetProfileInt("ProjectFiles", "Count", 0), 2);
    EXPECT_EQ(plat::GetProfileString("ProjectFiles", "Project1", ""), "/home/u/Netz.prj");
    EXPECT_EQ(plat::GetProfileString("ProjectFiles", "Project2", ""), "/home/u/Anlage.prj");
    EXPECT_EQ(plat::GetProfileString("Recent File List", "File1", ""), "/home/u/Netz.prj");
    EXPECT_EQ(plat::GetProfileString("Recent File List", "File2", ""), "/home/u/Anlage.prj");
    EXPECT_EQ(plat::GetProfileString("Recent File List", "File3", ""), "");
    ASSERT_NE(app->Frame()->Action(CKorProjectApp::ID_FILE_MRU_FILE1 + 1), nullptr);
    // The stand-in of the project document cannot open it: the entry goes.
    app->Frame()->Action(CKorProjectApp::ID_FILE_MRU_FILE1 + 1)->trigger();
    EXPECT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(plat::GetProfileString("Recent File List", "File2", ""), "");
    EXPECT_EQ(plat::GetProfileInt("ProjectFiles", "Count", 0), 2);
    // A file dropped on the window goes to the document template as well,
    // from the program's own loop.
    QMimeData dropped;
    dropped.setUrls({QUrl::fromLocalFile("/home/u/Gezogen.prj")});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(app->Frame(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(app->Frame(), &drop);
    ASSERT_TRUE(remotetest::PumpUntil([&] { return boxes.Boxes().size() == 2u; }));
    EXPECT_EQ(boxes.Boxes()[1].text.rfind("/home/u/Gezogen.prj\n", 0), 0u) << boxes.Boxes()[1].text;
    app->Frame()->close();
    app->ExitInstance();
}

TEST_F(KorProjectAppTest, TheShellCommandGoesToTheDocumentTemplate)
{
    using Calls = std::vector<std::string>;
    struct Case {
        std::vector<std::string> args;
        bool succeed;
        Calls calls;
        int status;
        bool shown;  // the main window
    };
    const Case cases[] = {
        {{}, true, {"bind to frame", "new", "close?"}, 0, true},
        {{"/p/a.prj"}, true, {"bind to frame", "open /p/a.prj", "close?"}, 0, true},
        {{"/p/a.prj"}, false, {"bind to frame", "open /p/a.prj"}, 1, false},
        {{"--print", "/p/a.prj"}, true, {"bind to frame", "print /p/a.prj"}, 0, false},
        {{"--print", "/p/a.prj"}, false, {"bind to frame", "print /p/a.prj"}, 1, false},
        {{"--automation"}, true, {"bind to frame", "new", "close?"}, 0, false},
        {{"--automation"}, false, {"bind to frame", "new"}, 1, false},
    };
    for (const Case& c : cases) {
        Calls calls;
        CKorProjectApp::Options options = Options(c.args);
        options.makeTemplate = [&] { return std::make_unique<RecordingTemplate>(calls, c.succeed); };
        auto app = MakeApp(std::move(options));
        bool shown = false;
        const bool automation = !c.args.empty() && c.args[0] == "--automation";
        EXPECT_EQ(RunAndClose(*app, [&] { shown = app->Frame()->isVisible(); }, !automation), c.status);
        const std::string name = (c.args.empty() ? "(none)" : c.args[0]) + (c.succeed ? "" : " failing");
        EXPECT_EQ(calls, c.calls) << name;
        EXPECT_EQ(shown, c.shown) << name;
    }
}

TEST_F(KorProjectAppTest, CloseIsRefusedWhileACallerHoldsAnObject)
{
    std::vector<std::string> calls;
    CKorProjectApp::Options options = Options({});
    options.makeTemplate = [&] { return std::make_unique<RecordingTemplate>(calls, true); };
    auto app = MakeApp(std::move(options));
    ASSERT_TRUE(app->InitInstance());
    {
        QDBusConnection caller = bus.Connect("caller");
        const QDBusMessage reply = remotetest::CallService(
            caller, "ProcessRequest", {QByteArray::fromHex("0701000008000000780200000000000000")});
        ASSERT_EQ(reply.arguments().value(0, -1).toInt(), 0);
        EXPECT_FALSE(app->Frame()->close());
        EXPECT_EQ(calls.back(), "close? held");
        QDBusConnection::disconnectFromBus("caller");
    }
    // Once the caller has left the bus its object goes, and the window may close.
    EXPECT_TRUE(PumpUntil([&] { return app->Frame()->close(); }));
    EXPECT_EQ(calls.back(), "close?");
    app->ExitInstance();
}

TEST_F(KorProjectAppTest, ApplicationCommandsOfTheMenus)
{
    std::vector<std::string> calls;
    CKorProjectApp::Options options = Options({});
    options.makeTemplate = [&] { return std::make_unique<RecordingTemplate>(calls, true); };
    auto app = MakeApp(std::move(options));
    ASSERT_TRUE(app->InitInstance());
    calls.clear();
    app->Frame()->Action(CKorProjectApp::ID_FILE_NEW)->trigger();
    EXPECT_EQ(calls, std::vector<std::string>{"new"});
    bool linesChosen = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = dynamic_cast<remote::CChoosePortsDlg*>(QApplication::activeModalWidget());
        linesChosen = dialog != nullptr;
        if (dialog) dialog->reject();
    });
    app->Frame()->Action(CKorProjectApp::kIdConfigureCommServer)->trigger();
    EXPECT_TRUE(linesChosen);
    app->Frame()->close();
    app->ExitInstance();
}

// The real program in a child process: a stop signal closes its window (the
// geometry is stored) and it ends with status 0, also without a window.
TEST_F(KorProjectAppTest, StopSignalClosesTheProgramAsTheUserWould)
{
    plat::testing::ScopedEnv session{"DBUS_SESSION_BUS_ADDRESS", bus.Address().toStdString()};
    plat::testing::ScopedEnv platform{"QT_QPA_PLATFORM", "offscreen"};
    for (const char* signal : {"SIGTERM", "SIGINT"}) {
        for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"--automation"}}) {
            const std::string name = std::string(signal) + (args.empty() ? "" : " --automation");
            plat::testing::ChildProcess program(plat::testing::BesideTestProgram("KorQProject"), args);
            ASSERT_TRUE(program.Started());
            ASSERT_TRUE(PumpUntil([&] { return AutomationObjectServed(bus) || !program.Running(); })) << name;
            ASSERT_TRUE(program.Running()) << name;
            EXPECT_EQ(program.Kill(std::string(signal) == "SIGTERM" ? SIGTERM : SIGINT), 0) << name;
            EXPECT_FALSE(AutomationObjectServed(bus)) << name;
        }
    }
    plat::SetProfileKey("VELTRAX", "TALMIR Q Manager");
    EXPECT_EQ(plat::GetProfileInt("Window", "Height", 0), 480);
}

// The system's stop ends the program also while a caller holds its object
// and a transfer runs, which the window's own close refuses: nobody would
// answer the refusal's box.
TEST_F(KorProjectAppTest, StopSignalEndsTheProgramWithATransferAndACaller)
{
    plat::testing::ScopedEnv session{"DBUS_SESSION_BUS_ADDRESS", bus.Address().toStdString()};
    plat::testing::ScopedEnv platform{"QT_QPA_PLATFORM", "offscreen"};
    plat::SetProfileKey("VELTRAX", "TALMIR Q Manager");
    const std::string project =
        tmp.Write("Demo.prj", std::string("\xFF\xFF\x01\x00\x08\x00NvMaster\x06Master\x00\x00\x00\x00", 25));
    ASSERT_TRUE(std::filesystem::create_directory(tmp.File("Demo")));  // where its data folders go
    plat::testing::ChildProcess program(plat::testing::BesideTestProgram("KorQProject"), {project});
    ASSERT_TRUE(PumpUntil([&] { return AutomationObjectServed(bus) || !program.Running(); }));
    ASSERT_TRUE(program.Running());
    QDBusConnection caller = bus.Connect("caller");
    // 515, mode 0: the transfer of the project's devices starts.
    const QDBusMessage started = remotetest::CallService(
        caller, "ProcessRequest", {QByteArray::fromHex("070100000a00000003020000020000000000")});
    ASSERT_EQ(started.arguments().value(0, -1).toInt(), 0) << started.errorMessage().toStdString();

    // Within the 10 s after which the wait kills it.
    EXPECT_EQ(program.Kill(SIGTERM), 0);
    // Its window closed as the user's close does.
    EXPECT_EQ(plat::GetProfileInt("Window", "Width", 0), 640);
    QDBusConnection::disconnectFromBus("caller");
}

// The stop signal in this process, to its GUI thread alone (the test's
// other threads take no stop signals): a changed project is neither saved
// nor asked about, and the log says so.
TEST_F(KorProjectAppTest, StopSignalLeavesAChangedProjectUnsavedWithoutAsking)
{
    plat::StopSignals stopSignals;  // this thread's stop signals from now on
    ASSERT_GE(stopSignals.Fd(), 0);
    std::vector<std::string> calls;
    RecordingTemplate* made = nullptr;
    CKorProjectApp::Options options = Options({});
    options.makeTemplate = [&] {
        auto recording = std::make_unique<RecordingTemplate>(calls, true);
        made = recording.get();
        return recording;
    };
    auto app = MakeApp(std::move(options));
    app->WatchStopSignals(stopSignals);
    const std::string log = tmp.File("app.log");
    zebutil::EnableLogOutput(log.c_str());
    EXPECT_EQ(RunAndClose(*app,
                          [&] {
                              static_cast<remotetest::FakeDocuments&>(made->Documents()).modified = true;
                              ASSERT_EQ(::pthread_kill(::pthread_self(), SIGTERM), 0);
                          },
                          false),
              0);
    EXPECT_EQ(calls, (std::vector<std::string>{"bind to frame", "new"}));
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_NE(plat::testing::TempDir::Read(log).find("The changed project \"/p/current.prj\" is not saved"),
              std::string::npos);
}

// A signal while the start waits for the communication server, or shows
// the message that it did not come, ends the start.
TEST_F(KorProjectAppTest, StopSignalDuringAStartUpMessageEndsTheStart)
{
    plat::testing::ScopedEnv session{"DBUS_SESSION_BUS_ADDRESS", bus.Address().toStdString()};
    plat::testing::ScopedEnv platform{"QT_QPA_PLATFORM", "offscreen"};
    for (const bool serverRegistered : {false, true}) {
        plat::SetProfileKey("VELTRAX", "TALMIR Q Manager");
        plat::WriteProfileInt(kSettings, "UseRedirector", 1);
        // A server program that never appears: the start waits for it.
        if (serverRegistered) {
            ASSERT_TRUE(plat::RegWriteString(plat::Hive::LocalMachine, CRedirPort::kLocationKey, "", "/bin/true"));
        }
        plat::testing::ChildProcess program(plat::testing::BesideTestProgram("KorQProject"), {});
        ASSERT_TRUE(program.Started());
        // The print font's keys are written just before the server is started.
        ASSERT_TRUE(PumpUntil([] { return !plat::GetProfileString("ParPrintFont", "Name", "").empty(); }));
        EXPECT_EQ(program.Kill(SIGTERM), 0) << serverRegistered;
        EXPECT_FALSE(AutomationObjectServed(bus)) << serverRegistered;
        ASSERT_TRUE(plat::DeleteProfileEntry("ParPrintFont", "Name"));  // the next start writes it anew
    }
}

// A second window program hands its project to the first and ends, so that
// two programs never transfer into one project's folders; the claim of a
// killed first program goes to the next start.
TEST_F(KorProjectAppTest, ASecondProgramHandsItsProjectToTheFirst)
{
    plat::testing::ScopedEnv session{"DBUS_SESSION_BUS_ADDRESS", bus.Address().toStdString()};
    plat::testing::ScopedEnv platform{"QT_QPA_PLATFORM", "offscreen"};
    plat::SetProfileKey("VELTRAX", "TALMIR Q Manager");
    // A project of the master alone.
    const std::string project =
        tmp.Write("Demo.prj", std::string("\xFF\xFF\x01\x00\x08\x00NvMaster\x06Master\x00\x00\x00\x00", 25));
    const ProjectList known{"ProjectFiles"};
    const std::string program = plat::testing::BesideTestProgram("KorQProject");

    plat::testing::ChildProcess first(program, {});
    ASSERT_TRUE(PumpUntil([&] { return AutomationObjectServed(bus) || !first.Running(); }));
    ASSERT_TRUE(first.Running());
    plat::testing::ChildProcess second(program, {project});
    EXPECT_TRUE(PumpUntil([&] { return !second.Running(); }));
    EXPECT_TRUE(PumpUntil([&] { return known.Find(project) != 0; }));  // the first opened it
    EXPECT_TRUE(first.Running());

    first.Kill(SIGKILL);
    const std::string other = tmp.Write("Other.prj", plat::testing::TempDir::Read(project));
    plat::testing::ChildProcess next(program, {other});
    EXPECT_TRUE(PumpUntil([&] { return known.Find(other) != 0 || !next.Running(); }));
    EXPECT_NE(known.Find(other), 0);
    EXPECT_EQ(next.Kill(SIGTERM), 0);
}

// A runtime folder where no claim can be made (a socket name too long, a
// file, a missing folder) leaves the window program without a claim, not
// waiting for a holder that does not exist.
TEST_F(KorProjectAppTest, AnUnusableRuntimeFolderStartsTheProgramUnclaimed)
{
    plat::testing::ScopedEnv session{"DBUS_SESSION_BUS_ADDRESS", bus.Address().toStdString()};
    plat::testing::ScopedEnv platform{"QT_QPA_PLATFORM", "offscreen"};
    const std::string deep = tmp.Path() + "/" + std::string(120, 'r');
    ASSERT_TRUE(std::filesystem::create_directory(deep));
    for (const std::string& folder : {deep, tmp.Write("file", ""), tmp.Path() + "/missing"}) {
        plat::testing::ScopedEnv runtimeDir{"XDG_RUNTIME_DIR", folder};
        plat::testing::ChildProcess program(plat::testing::BesideTestProgram("KorQProject"), {});
        ASSERT_TRUE(program.Started());
        EXPECT_TRUE(PumpUntil([&] { return AutomationObjectServed(bus) || !program.Running(); })) << folder;
        EXPECT_TRUE(program.Running()) << folder;
        EXPECT_EQ(program.Kill(SIGTERM), 0) << folder;
    }
}

// A DISPLAY that names no reachable server (a stale one in a service, a
// closed ssh forwarding) does not stop the modes that show no window.
TEST_F(KorProjectAppTest, AutomationRunsOffscreenWhenTheDisplayCannotBeOpened)
{
    plat::testing::ScopedEnv session{"DBUS_SESSION_BUS_ADDRESS", bus.Address().toStdString()};
    const plat::testing::ScopedEnv noPlatform{"QT_QPA_PLATFORM", std::nullopt};
    const plat::testing::ScopedEnv staleDisplay{"DISPLAY", ":4242"};
    const plat::testing::ScopedEnv noWayland{"WAYLAND_DISPLAY", std::nullopt};
    plat::testing::ChildProcess program(plat::testing::BesideTestProgram("KorQProject"), {"--automation"});
    ASSERT_TRUE(program.Started());
    EXPECT_TRUE(PumpUntil([&] { return AutomationObjectServed(bus) || !program.Running(); }));
    EXPECT_TRUE(program.Running());
    EXPECT_EQ(program.Kill(SIGTERM), 0);
}

// Printing from the command line tells its failure on standard error and
// ends, on the offscreen platform or without a display; nobody would see a box.
TEST_F(KorProjectAppTest, PrintingThatFailsSaysSoOnStandardError)
{
    plat::testing::ScopedEnv session{"DBUS_SESSION_BUS_ADDRESS", bus.Address().toStdString()};
    const plat::testing::ScopedEnv noPrinter{"CUPS_SERVER", tmp.Path() + "/no-cups"};
    const plat::testing::ScopedEnv noWayland{"WAYLAND_DISPLAY", std::nullopt};
    const std::string project =
        tmp.Write("Demo.prj", std::string("\xFF\xFF\x01\x00\x08\x00NvMaster\x06Master\x00\x00\x00\x00", 25));
    const plat::testing::ScopedEnv noDisplay{"DISPLAY", std::nullopt};
    for (const char* platform : {"offscreen", static_cast<const char*>(nullptr)}) {
        const plat::testing::ScopedEnv asked = platform ? plat::testing::ScopedEnv{"QT_QPA_PLATFORM", platform}
                                                        : plat::testing::ScopedEnv{"QT_QPA_PLATFORM", std::nullopt};
        const std::string name = platform ? platform : "no platform";
        const plat::testing::Finished printed =
            plat::testing::RunToEnd(plat::testing::BesideTestProgram("KorQProject"), {"--print", project});
        EXPECT_EQ(printed.exitCode, 1) << name << "\n" << printed.err;
        EXPECT_NE(printed.err.find("KorQProject: Der Druckvorgang konnte nicht gestartet werden."), std::string::npos)
            << name << "\n" << printed.err;
    }
}

// A client's first call starts the program for automation through the
// build's activation file; it serves the call without a window.
void ExpectTheBusStartsTheProgramFor(const std::vector<std::string>& request)
{
    PrivateBus activating(QString::fromStdString(plat::ExecutableDir() + "/../share/dbus-1/services"));
    ASSERT_TRUE(activating.Started());
    plat::testing::ScopedEnv session{"DBUS_SESSION_BUS_ADDRESS", activating.Address().toStdString()};
    const plat::testing::Finished text =
        plat::testing::RunToEnd(plat::testing::BesideTestProgram("korq-remote"), request);
    EXPECT_EQ(text.exitCode, 0) << text.err;
    if (request[0] == "errtext") {
        EXPECT_FALSE(text.out.empty());
    }
    QDBusConnection probe = activating.Connect("probe");
    const uint pid = probe.interface()->servicePid(remote::kAutomationService).value();
    ASSERT_GT(pid, 0u);
    // Not our child: the bus takes its end; its name goes with it.
    ASSERT_EQ(::kill(pid_t(pid), SIGTERM), 0);
    EXPECT_TRUE(PumpUntil([&] { return !probe.interface()->isServiceRegistered(remote::kAutomationService); }));
}

// Gone, or a zombie its parent (the bus) has not reaped yet.
bool ProcessEnded(uint pid)
{
    std::string stat = plat::testing::TempDir::Read("/proc/" + std::to_string(pid) + "/stat");
    const size_t name = stat.rfind(')');
    return stat.empty() || (name != std::string::npos && stat.compare(name, 3, ") Z") == 0);
}

// A window program started while an instance the bus started for a script
// holds the bus name takes the name, and the script's instance ends; a
// program that cannot get the name says so.
TEST_F(KorProjectAppTest, AWindowProgramTakesTheBusNameFromAnAutomationInstance)
{
    plat::testing::ScopedEnv platform{"QT_QPA_PLATFORM", "offscreen"};
    PrivateBus activating(QString::fromStdString(plat::ExecutableDir() + "/../share/dbus-1/services"));
    ASSERT_TRUE(activating.Started());
    plat::testing::ScopedEnv session{"DBUS_SESSION_BUS_ADDRESS", activating.Address().toStdString()};
    const std::string remoteTool = plat::testing::BesideTestProgram("korq-remote");
    const std::string program = plat::testing::BesideTestProgram("KorQProject");
    QDBusConnection probe = activating.Connect("probe");
    const auto owner = [&] { return probe.interface()->servicePid(remote::kAutomationService).value(); };

    const plat::testing::Finished first = plat::testing::RunToEnd(remoteTool, {"projects"});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    const uint automation = owner();
    ASSERT_GT(automation, 0u);

    plat::testing::ChildProcess window(program, {});
    EXPECT_TRUE(PumpUntil([&] { return owner() == uint(window.Pid()) || !window.Running(); }));
    EXPECT_EQ(owner(), uint(window.Pid()));
    EXPECT_TRUE(PumpUntil([&] { return ProcessEnded(automation); })) << "the script's instance stays";
    const plat::testing::Finished later = plat::testing::RunToEnd(remoteTool, {"projects"});
    EXPECT_EQ(later.exitCode, 0) << later.err;
    EXPECT_EQ(owner(), uint(window.Pid()));

    const plat::testing::Finished byHand = plat::testing::RunToEnd(program, {"--automation"});
    EXPECT_NE(byHand.exitCode, 0);
    EXPECT_NE(byHand.err.find("served by another program"), std::string::npos) << byHand.err;
    EXPECT_EQ(window.Kill(SIGTERM), 0);
}

TEST_F(KorProjectAppTest, TheBusStartsTheProgramForAClient)
{
    plat::testing::ScopedEnv platform{"QT_QPA_PLATFORM", "offscreen"};
    ExpectTheBusStartsTheProgramFor({"errtext", "0"});
}

// Where there is no display at all, and no platform asked for.
TEST_F(KorProjectAppTest, TheBusStartsTheProgramForAClientWithoutADisplay)
{
    const plat::testing::ScopedEnv noPlatform{"QT_QPA_PLATFORM", std::nullopt};
    const plat::testing::ScopedEnv noX{"DISPLAY", std::nullopt};
    const plat::testing::ScopedEnv noWayland{"WAYLAND_DISPLAY", std::nullopt};
    ExpectTheBusStartsTheProgramFor({"projects"});
}

}  // namespace
