// The project model's status line reaches the main window's status bar, and
// what a transfer thread posts runs on the user-interface thread.

#include "KORPROJECT/app/ui/document/QtProjectUi.h"
#include "KORPROJECT/app/ui/frame/MainFrame.h"
#include "KORPROJECT/app/ui/tests/DialogTestSupport.h"
#include "PLATFORM/ui/thread/GuiThreadPost.h"
#include "PLATFORM/ui/window/MainWindow.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QThread>

#include <thread>

namespace korproject::testing {
namespace {

// Joins a real main frame to the project's user interface object. Members are built before the
// constructor's body runs, so the frame exists when it is registered.
class TransferStatusLineTest : public DialogTest {
protected:
    TransferStatusLineTest()
    {
        plat::SetMainWindow(&frame);
        plat::BindGuiThreadPosts();
    }
    // The pointer is cleared before the frame is destroyed, as members go after the destructor's
    // body.
    ~TransferStatusLineTest() override { plat::SetMainWindow(nullptr); }

    QString Shown() const { return frame.MessagePane()->text(); }

    CMainFrame frame;
    CQtProjectUi ui{[](const std::string&) {}};
};

TEST_F(TransferStatusLineTest, PostedLineIsShownOnTheUserInterfaceThread)
{
    // The literal is split because the b would otherwise be read as another hex digit of \xFC.
    const std::string line = "Daten\xFC" "bertragung von Ger\xE4t Station A fehlgeschlagen: Timeout";
    QThread* shownOn = nullptr;
    std::thread transfer([&] {
        ui.Post([&] {
            shownOn = QThread::currentThread();
            ui.ShowStatusLine(line);
        });
    });
    // The thread has ended before the check, so an empty pane shows that Post only queued the
    // work.
    transfer.join();
    EXPECT_TRUE(Shown().isEmpty());  // not before the event loop runs it

    QDeadlineTimer deadline(10000);
    while (Shown().isEmpty() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(Shown(), QString::fromUtf8("Datenübertragung von Gerät Station A fehlgeschlagen: Timeout"));
    EXPECT_EQ(shownOn, QCoreApplication::instance()->thread());

    // An empty line clears the pane.
    ui.ShowStatusLine({});
    EXPECT_TRUE(Shown().isEmpty());
}

}  // namespace
}  // namespace korproject::testing
