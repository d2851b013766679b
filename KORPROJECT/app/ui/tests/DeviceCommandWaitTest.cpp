// A device command of the user that waits on a recorder which stopped
// answering: the program goes on painting and serving remote reads, and the
// progress window of a file transfer shows and cancels the exchange.
#include "KORPROJECT/app/document/KorProjectDoc.h"
#include "KORPROJECT/app/ui/app/KorProjectApp.h"
#include "KORPROJECT/app/ui/document/KorProjectDocTemplate.h"
#include "KORPROJECT/app/ui/frame/MainFrame.h"
#include "KORPROJECT/app/ui/view/KorProjectTreeCtrl.h"
#include "KORPROJECT/app/ui/view/KorProjectView.h"
#include "KORPROJECT/project/CommandIds.h"
#include "KORPROJECT/project/NvDevice.h"
#include "KORPROJECT/project/NvMaster.h"
#include "KORPROJECT/project/TransferTiming.h"
#include "KORPROJECT/remote/ui/tests/DBusTestSupport.h"
#include "Lib/conncfg/ConnectionCfg.h"
#include "Lib/connection/DeviceTurn.h"
#include "Lib/device/KorDevice.h"
#include "Lib/ui/dialogs/DeviceStateView.h"
#include "PLATFORM/profile/KeyStore.h"
#include "PLATFORM/sync/Event.h"
#include "PLATFORM/profile/PrivateProfile.h"
#include "PLATFORM/testing/ChildProcess.h"
#include "PLATFORM/testing/MessageBoxRecorder.h"
#include "PLATFORM/testing/ScopedEnv.h"
#include "PLATFORM/testing/TempDir.h"
#include "PLATFORM/ui/thread/GuiThreadPost.h"
#include "VASKO32/ui/status/StatusWnd.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <chrono>
#include <functional>
#include <thread>

namespace {

constexpr int kStatusButton = 11023;
constexpr int kCancelButton = 10;  // the progress window's
// Far beyond every bound the test asserts: a step that never comes ends the command.
constexpr qint64 kGiveUpMs = 60000;

// Runs a step on the GUI thread every few milliseconds through its posted
// work, which every loop of the thread serves (a device job's wait too),
// unlike a timer.
class PostedTicks {
public:
    explicit PostedTicks(std::function<void()> step) : m_step(std::move(step))
    {
        m_thread = std::thread([this] {
            while (!m_stop) {
                plat::PostToGuiThread([this] { m_step(); });
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
    }
    ~PostedTicks()
    {
        m_stop = true;
        m_thread.join();
        QCoreApplication::sendPostedEvents();  // what is queued runs while the step's data lives
    }

private:
    std::function<void()> m_step;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Clicks the button from the thread's queue, not inside the caller.
void ClickLater(QPushButton* button)
{
    QMetaObject::invokeMethod(button, [button] { button->click(); }, Qt::QueuedConnection);
}

QWidget* VisibleWindowTitled(const QString& start)
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->windowTitle().startsWith(start)) return window;
    return nullptr;
}

class DeviceCommandWaitTest : public plat::testing::TempDirTest {
protected:
    DeviceCommandWaitTest() { nvproject::SetPause([](uint32_t) {}); }
    ~DeviceCommandWaitTest() override { nvproject::SetPause({}); }

    // The program with one device on the simulated recorder, selected in the tree.
    void StartWithRecorder()
    {
        const std::string line = recorder.NextLine(10000);
        ASSERT_FALSE(line.empty());
        ASSERT_TRUE(plat::RegWriteString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Veltrax\\Zeb\\SerialPorts", "COM1", line));
        CKorProjectApp::Options options;
        options.busAddress = bus.Address();
        options.makeTemplate = &CKorProjectDocTemplate::Make;
        int argc = 0;
        app = std::make_unique<CKorProjectApp>(argc, nullptr, std::move(options));
        ASSERT_TRUE(app->InitInstance());
        CKorProjectView& view = View();
        CXTreeCtrl& tree = *view.GetTreeCtrl();
        tree.setCurrentItem(tree.topLevelItem(0));
        app->Frame()->ExecuteCommand(CKorProjectTreeCtrl::kIdMasterDevice);
        std::vector<NvComponent*> nodes;
        static_cast<CKorProjectDoc&>(view.GetDocument()).GetMaster()->CollectByClass(&NvDevice::runtimeClass, nodes);
        ASSERT_EQ(nodes.size(), 1u);
        KorDevice& device = *static_cast<NvDevice&>(*nodes[0]).GetDevice();
        const std::string settings = tmp.File("line.kqd");
        ASSERT_NE(device.Export(settings), 0);
        for (const auto& [key, value] : {std::pair<const char*, const char*>{"Connection", "2"}, {"PortNr", "1"},
                                         {"BaudRate", "115200"}})
            ASSERT_TRUE(plat::WritePrivateProfileString(CConnectionCfg::kSection, key, value, settings));
        device.Import(settings);
        tree.setCurrentItem(CXTreeCtrl::ItemOf(nodes[0]));
    }
    CKorProjectView& View() { return *dynamic_cast<CKorProjectView*>(app->Frame()->centralWidget()); }
    void TearDown() override
    {
        if (!app) return;
        View().GetDocument().SetModifiedFlag(false);  // closes without asking
        app->Frame()->close();
        app->ExitInstance();
        app.reset();
        // The status lines' window, made by the first line: the cleaner at
        // exit deletes only the singleton made last, and here it is not.
        delete StatusWnd::Instance();
    }

    plat::testing::ScopedEnv registry{"ZEB_REGISTRY_DIR", tmp.Path()};
    plat::testing::ScopedEnv runtime{"XDG_RUNTIME_DIR", tmp.Path()};
    plat::testing::MessageBoxRecorder boxes;
    remotetest::PrivateBus bus;
    // It prints its terminal's path first.
    plat::testing::ChildProcess recorder{plat::testing::BesideTestProgram("zeb-simrecorder"),
                                         {"--pty", "--address", "3"}};
    std::unique_ptr<CKorProjectApp> app;
};

// "Gerätestatus empfangen...", and in its dialog "Status empfangen" while the
// recorder is stopped: the progress window "Gerätestatus laden" shows at
// once, a remote read is answered meanwhile, and "Abbrechen" ends the
// exchange, leaving the dialog's fields as they were.
TEST_F(DeviceCommandWaitTest, TheStatusProgressWindowShowsServesAndCancelsWhileTheRecorderIsSilent)
{
    StartWithRecorder();
    QDBusConnection callerBus = bus.Connect("caller");
    std::unique_ptr<remotetest::ThreadCaller> reader;
    enum Phase { kDialog, kProgress, kRead, kCancelled, kDone } phase = kDialog;
    QElapsedTimer clock, total;
    total.start();
    qint64 shownMs = -1, endedMs = -1;
    QString stateBefore;
    QWidget* dialog = nullptr;
    const PostedTicks ticks([&] {
        if (phase != kDone && total.elapsed() > kGiveUpMs) {
            ::kill(recorder.Pid(), SIGCONT);
            if (QWidget* open = QApplication::activeModalWidget()) open->close();
            return;
        }
        switch (phase) {
        case kDialog:
            dialog = QApplication::activeModalWidget();
            if (!dialog || dialog->objectName() != QString::number(DeviceStateView::kTemplate)) return;
            stateBefore = dialog->findChild<QLabel*>("11016")->text();
            ASSERT_EQ(::kill(recorder.Pid(), SIGSTOP), 0);
            clock.start();
            ClickLater(dialog->findChild<QPushButton*>(QString::number(kStatusButton)));
            phase = kProgress;
            return;
        case kProgress:
            if (!VisibleWindowTitled(QString::fromUtf8("Gerätestatus laden"))) return;
            shownMs = clock.elapsed();
            reader = std::make_unique<remotetest::ThreadCaller>(callerBus, std::vector<QByteArray>{remotetest::RequestPart(511)});
            phase = kRead;
            return;
        case kRead:
            if (!reader->Done()) return;
            clock.restart();
            ClickLater(VisibleWindowTitled(QString::fromUtf8("Gerätestatus laden"))
                           ->findChild<QPushButton*>(QString::number(kCancelButton)));
            phase = kCancelled;
            return;
        case kCancelled:
            if (VisibleWindowTitled(QString::fromUtf8("Gerätestatus laden"))) return;
            endedMs = clock.elapsed();
            EXPECT_EQ(dialog->findChild<QLabel*>("11016")->text(), stateBefore);
            ::kill(recorder.Pid(), SIGCONT);
            ClickLater(dialog->findChild<QPushButton*>("1"));
            phase = kDone;
            return;
        case kDone:
            return;
        }
    });
    app->Frame()->ExecuteCommand(nvproject::kIdDeviceState);
    ::kill(recorder.Pid(), SIGCONT);
    ASSERT_EQ(phase, kDone);
    EXPECT_LT(shownMs, 1000);
    ASSERT_TRUE(reader);
    const auto& answers = reader->Join();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].result, 0);
    EXPECT_LT(answers[0].ms, 2000);
    EXPECT_LT(endedMs, 2000);
    EXPECT_TRUE(boxes.Boxes().empty());
}

// Another exchange holds the device (a transfer's run): the command waits
// for its turn with the windows served, and a remote read is answered
// meanwhile; once the turn is given the command goes on.
TEST_F(DeviceCommandWaitTest, ARemoteReadIsAnsweredWhileACommandWaitsForItsTurn)
{
    StartWithRecorder();
    std::vector<NvComponent*> nodes;
    static_cast<CKorProjectDoc&>(View().GetDocument()).GetMaster()->CollectByClass(&NvDevice::runtimeClass, nodes);
    ASSERT_EQ(nodes.size(), 1u);
    DeviceTurn& turn = static_cast<NvDevice&>(*nodes[0]).GetDevice()->Turn();
    std::atomic<bool> give{false};
    CEvent held(true, false);
    std::thread other([&] {
        turn.Take(DeviceTurn::kWaitMs);
        held.SetEvent();
        while (!give) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        turn.Give();
    });
    ASSERT_EQ(held.Wait(5000), WAIT_OBJECT_0);
    QDBusConnection callerBus = bus.Connect("caller");
    std::unique_ptr<remotetest::ThreadCaller> reader;
    bool closed = false;
    const PostedTicks ticks([&] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!reader) {
            reader = std::make_unique<remotetest::ThreadCaller>(callerBus,
                                                                std::vector<QByteArray>{remotetest::RequestPart(511)});
        } else if (!give) {
            give = reader->Done();
        } else if (dialog && !closed) {
            closed = true;
            ClickLater(dialog->findChild<QPushButton*>("1"));
        }
    });
    app->Frame()->ExecuteCommand(nvproject::kIdDeviceState);
    give = true;
    other.join();
    ASSERT_TRUE(reader);
    const auto& answers = reader->Join();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].result, 0);
    EXPECT_LT(answers[0].ms, 2000);
    EXPECT_TRUE(closed) << "the command went on once the turn was given";
    EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes().front().text;
}

struct SilentWait {
    const char* name;
    uint32_t command;
    int button;  // pressed in the command's dialog once the recorder is stopped; 0: stopped before the command
};

// The recorder is stopped before the command, whose login then waits, or
// before the identification dialog's own fetch: a remote read is answered
// meanwhile; once the recorder answers again the command goes on.
TEST_F(DeviceCommandWaitTest, ARemoteReadIsAnsweredWhileACommandWaitsForTheSilentRecorder)
{
    const SilentWait cases[] = {
        {"status, login", nvproject::kIdDeviceState, 0},
        {"identification, fetch", nvproject::kIdIdentification, 11119},
    };
    StartWithRecorder();
    QDBusConnection callerBus = bus.Connect("caller");
    for (const SilentWait& wait : cases) {
        SCOPED_TRACE(wait.name);
        std::unique_ptr<remotetest::ThreadCaller> reader;
        bool stopped = false, resumed = false, closed = false;
        const auto stop = [&] { stopped = ::kill(recorder.Pid(), SIGSTOP) == 0; };
        if (!wait.button) stop();
        const PostedTicks ticks([&] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (!stopped) {
                if (!dialog) return;
                stop();
                ClickLater(dialog->findChild<QPushButton*>(QString::number(wait.button)));
            } else if (!reader) {
                reader = std::make_unique<remotetest::ThreadCaller>(
                    callerBus, std::vector<QByteArray>{remotetest::RequestPart(511)});
            } else if (!resumed) {
                if (reader->Done()) resumed = ::kill(recorder.Pid(), SIGCONT) == 0;
            } else if (dialog && !closed) {
                closed = true;
                ClickLater(dialog->findChild<QPushButton*>("1"));
            }
        });
        app->Frame()->ExecuteCommand(wait.command);
        ::kill(recorder.Pid(), SIGCONT);
        ASSERT_TRUE(reader);
        const auto& answers = reader->Join();
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].result, 0);
        EXPECT_LT(answers[0].ms, 2000);
        EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes().front().text;
    }
}

// A run of the automatic transfer logs in to the stopped recorder when the
// user chooses "Datenübertragung" "Beenden": the run's device job is
// cancelled and the transfer stops at the first try, while a remote read is
// answered.
TEST_F(DeviceCommandWaitTest, TheUsersTransferStopEndsARunThatWaitsForTheSilentRecorder)
{
    StartWithRecorder();
    std::vector<NvComponent*> nodes;
    NvMaster& master = *static_cast<CKorProjectDoc&>(View().GetDocument()).GetMaster();
    master.CollectByClass(&NvDevice::runtimeClass, nodes);
    ASSERT_EQ(nodes.size(), 1u);
    KorDevice& device = *static_cast<NvDevice&>(*nodes[0]).GetDevice();
    ASSERT_EQ(::kill(recorder.Pid(), SIGSTOP), 0);
    std::string folder;
    ASSERT_EQ(master.StartDataTransfer(0, folder), 0u);  // due at once: its run starts
    ASSERT_TRUE(remotetest::PumpUntil([&] { return device.ExchangeRunning(); }, 10000));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // inside its first telegram's wait
    ASSERT_TRUE(device.GetConnectionCfg()->TransferRunning());

    QDBusConnection callerBus = bus.Connect("caller");
    remotetest::ThreadCaller reader(callerBus, {remotetest::RequestPart(511)});
    QElapsedTimer stop;
    stop.start();
    app->Frame()->ExecuteCommand(CKorProjectApp::kIdStopTransfer);
    const qint64 stopMs = stop.elapsed();
    ::kill(recorder.Pid(), SIGCONT);
    ASSERT_TRUE(remotetest::PumpUntil([&] { return reader.Done(); }, 30000));
    const auto& answers = reader.Join();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].result, 0);
    EXPECT_LT(answers[0].ms, 2000);
    EXPECT_LT(stopMs, 5000);  // far below the 10 s a stop waited for the run
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Datentransfer wurde gestoppt!");
    EXPECT_FALSE(master.IsTransferRunning());
    EXPECT_FALSE(device.GetConnectionCfg()->TransferRunning());
    EXPECT_FALSE(device.ExchangeRunning());
}

}  // namespace
