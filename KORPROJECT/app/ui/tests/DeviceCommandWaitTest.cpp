// A device command of the user that waits on a recorder which stopped
// answering: the program goes on painting and serving remote reads, shows
// the wait cursor while no window of the command takes input, and the
// progress window of a file transfer shows and cancels the exchange.
#include "OneDeviceApp.h"

#include "KORPROJECT/app/document/KorProjectDoc.h"
#include "KORPROJECT/app/ui/frame/MainFrame.h"
#include "KORPROJECT/app/ui/view/KorProjectView.h"
#include "KORPROJECT/project/CommandIds.h"
#include "KORPROJECT/project/NvDevice.h"
#include "KORPROJECT/project/NvMaster.h"
#include "KORPROJECT/project/TransferTiming.h"
#include "KORPROJECT/remote/RemoteResults.h"
#include "Lib/conncfg/ConnectionCfg.h"
#include "Lib/connection/DeviceTurn.h"
#include "Lib/device/KorDevice.h"
#include "Lib/ui/dialogs/DeviceStateView.h"
#include "PLATFORM/profile/KeyStore.h"
#include "PLATFORM/sync/Event.h"
#include "PLATFORM/testing/ChildProcess.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <chrono>
#include <thread>

namespace {

using apptest::ClickLater;
using apptest::PostedTicks;
using apptest::VisibleWindowTitled;

constexpr int kStatusButton = 11023;
constexpr int kCancelButton = 10;  // the progress window's
// Far beyond every bound the test asserts: a step that never comes ends the command.
constexpr qint64 kGiveUpMs = 60000;

bool WaitCursorShown()
{
    return QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
}

class DeviceCommandWaitTest : public apptest::OneDeviceApp {
protected:
    // The program with one device on the simulated recorder, selected in the tree.
    void StartWithRecorder()
    {
        const std::string line = recorder.NextLine(10000);
        ASSERT_FALSE(line.empty());
        ASSERT_TRUE(plat::RegWriteString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Veltrax\\Zeb\\SerialPorts", "COM1", line));
        StartWithDevice({{"Connection", "2"}, {"PortNr", "1"}, {"BaudRate", "115200"}});
    }

    // It prints its terminal's path first.
    plat::testing::ChildProcess recorder{plat::testing::BesideTestProgram("zeb-simrecorder"),
                                         {"--pty", "--address", "3"}};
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

// Another exchange holds the device (a transfer's run, a remote request's
// on a silent recorder): the user's command waits for it only briefly, with
// the windows served and a remote read answered, and is then refused with a
// box that names the device whose exchange holds it, while that still runs.
TEST_F(DeviceCommandWaitTest, AUsersCommandIsRefusedWhileAnotherExchangeHoldsTheDevice)
{
    StartWithRecorder();
    DeviceTurn& turn = Device().Turn();
    std::atomic<bool> done{false}, stillHeld{false};
    CEvent held(false, true);
    std::thread other([&] {
        if (!turn.Take(DeviceTurn::kWaitMs)) return;
        held.SetEvent();
        QElapsedTimer bound;
        bound.start();
        while (!done && bound.elapsed() < kGiveUpMs)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        stillHeld = bool(done);
        turn.Give();
    });
    ASSERT_EQ(held.Wait(5000), WAIT_OBJECT_0);
    QDBusConnection callerBus = bus.Connect("caller");
    std::unique_ptr<remotetest::ThreadCaller> reader;
    int ticks = 0;
    const PostedTicks served([&] {
        ++ticks;
        if (!reader)
            reader = std::make_unique<remotetest::ThreadCaller>(callerBus,
                                                                std::vector<QByteArray>{remotetest::RequestPart(511)});
    });
    app->Frame()->ExecuteCommand(nvproject::kIdStopRecording);
    done = true;
    other.join();
    EXPECT_TRUE(stillHeld) << "the command waited until the turn was given";
    EXPECT_GT(ticks, 0) << "the windows were served";
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    const std::string& text = boxes.Boxes()[0].text;
    EXPECT_NE(text.find(Nodes().at(0)->GetName() + ": "), std::string::npos) << text;
    ASSERT_TRUE(reader);
    ASSERT_TRUE(remotetest::PumpUntil([&] { return reader->Done(); }, 30000));
    const auto& answers = reader->Join();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].result, 0);
}

struct SilentWait {
    const char* name;
    uint32_t command;
    int button;  // pressed in the command's dialog once the recorder is stopped; 0: stopped before the command
};

// The recorder is stopped before the command, whose login then waits, or
// before the identification dialog's own fetch: a remote read is answered
// meanwhile, and the wait cursor shows while no window takes input; once the
// recorder answers again the command goes on, and the cursor is restored.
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
        bool stopped = false, resumed = false, cursorWhileSilent = false;
        QElapsedTimer total;
        total.start();
        const auto stop = [&] { stopped = ::kill(recorder.Pid(), SIGSTOP) == 0; };
        if (!wait.button) stop();
        const PostedTicks ticks([&] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (total.elapsed() > kGiveUpMs) {
                ::kill(recorder.Pid(), SIGCONT);
                if (dialog) dialog->close();
                return;
            }
            if (!stopped) {
                if (!dialog) return;
                stop();
                ClickLater(dialog->findChild<QPushButton*>(QString::number(wait.button)));
            } else if (!reader) {
                reader = std::make_unique<remotetest::ThreadCaller>(
                    callerBus, std::vector<QByteArray>{remotetest::RequestPart(511)});
            } else if (!resumed) {
                if (!reader->Done()) return;
                cursorWhileSilent = WaitCursorShown();
                resumed = ::kill(recorder.Pid(), SIGCONT) == 0;
            } else if (dialog) {
                // Until it has gone: a click while the dialog's exchange still runs is not taken.
                if (auto* close = dialog->findChild<QPushButton*>("1")) ClickLater(close);
            }
        });
        app->Frame()->ExecuteCommand(wait.command);
        ::kill(recorder.Pid(), SIGCONT);
        EXPECT_LT(total.elapsed(), kGiveUpMs);
        ASSERT_TRUE(reader);
        const auto& answers = reader->Join();
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].result, 0);
        EXPECT_LT(answers[0].ms, 2000);
        EXPECT_TRUE(cursorWhileSilent);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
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
    NvMaster& master = *static_cast<CKorProjectDoc&>(View().GetDocument()).GetMaster();
    KorDevice& device = Device();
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

// A remote change that comes while the program waits on a device exchange,
// the user's command on the stopped recorder or a remote stop's pause for the
// transfer's runs, is told that an exchange runs, not that a dialog waits.
TEST_F(DeviceCommandWaitTest, AChangeDuringAnExchangesWaitIsToldAnExchangeRuns)
{
    StartWithRecorder();
    QDBusConnection callerBus = bus.Connect("caller");
    QDBusConnection otherBus = bus.Connect("other");
    const QByteArray start = remotetest::RequestPart(515, QByteArray(2, '\0'));

    std::unique_ptr<remotetest::ThreadCaller> changer;
    bool resumed = false;
    ASSERT_EQ(::kill(recorder.Pid(), SIGSTOP), 0);
    {
        const PostedTicks ticks([&] {
            if (!changer)
                changer = std::make_unique<remotetest::ThreadCaller>(callerBus, std::vector<QByteArray>{start});
            else if (changer->Done() && !resumed)
                resumed = ::kill(recorder.Pid(), SIGCONT) == 0;
        });
        app->Frame()->ExecuteCommand(nvproject::kIdStopRecording);
    }
    ::kill(recorder.Pid(), SIGCONT);
    ASSERT_TRUE(changer);
    const auto& duringCommand = changer->Join();
    ASSERT_EQ(duringCommand.size(), 1u);
    EXPECT_EQ(duringCommand[0].result, int(remote::kDeviceExchangeRuns)) << "the user's command";

    NvMaster& master = *static_cast<CKorProjectDoc&>(View().GetDocument()).GetMaster();
    std::string folder;
    ASSERT_EQ(master.StartDataTransfer(0, folder), 0u);
    int duringStop = -1;
    nvproject::SetPause([&](uint32_t) {
        duringStop = remotetest::CallService(otherBus, "ProcessRequest", {start}).arguments().value(0, -1).toInt();
    });
    const QDBusMessage stopped =
        remotetest::CallService(callerBus, "ProcessRequest", {remotetest::RequestPart(516)});
    nvproject::SetPause([](uint32_t) {});
    EXPECT_EQ(stopped.arguments().value(0, -1).toInt(), 0);
    EXPECT_EQ(duringStop, int(remote::kDeviceExchangeRuns)) << "the remote stop's pause";
    EXPECT_FALSE(master.IsTransferRunning());
}

// The window of the device's measured values is open while its transfer
// runs: a remote stop ends the transfer beside the window, which stays open,
// while another change is still refused busy.
TEST_F(DeviceCommandWaitTest, ARemoteStopEndsTheTransferBesideTheDisplayWindow)
{
    StartWithRecorder();
    CKorProjectDoc& document = static_cast<CKorProjectDoc&>(View().GetDocument());
    ASSERT_EQ(document.SaveAs(tmp.File("Proj.prj")), 0u);
    NvMaster& master = *document.GetMaster();
    std::string folder;
    ASSERT_EQ(master.StartDataTransfer(0, folder), 0u);
    QDBusConnection callerBus = bus.Connect("caller");
    std::unique_ptr<remotetest::ThreadCaller> caller;
    bool shownAfter = false;
    QElapsedTimer total;
    total.start();
    {
        const PostedTicks ticks([&] {
            auto* window = static_cast<QDialog*>(VisibleWindowTitled("Messdaten anzeigen"));
            if (!window) return;
            if (!caller) {
                caller = std::make_unique<remotetest::ThreadCaller>(
                    callerBus, std::vector<QByteArray>{remotetest::RequestPart(516),
                                                       remotetest::RequestPart(515, QByteArray(2, '\0'))});
            } else if (caller->Done() || total.elapsed() > kGiveUpMs) {
                shownAfter = true;
                window->reject();
            }
        });
        app->Frame()->ExecuteCommand(nvproject::kIdShowValues);
    }
    ASSERT_TRUE(caller);
    const auto& answers = caller->Join();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].result, 0) << "the stop";
    EXPECT_EQ(answers[1].result, int(remote::kProgramBusy)) << "the start";
    EXPECT_TRUE(shownAfter);
    EXPECT_FALSE(master.IsTransferRunning());
    EXPECT_FALSE(Device().GetConnectionCfg()->TransferRunning());
}

}  // namespace
