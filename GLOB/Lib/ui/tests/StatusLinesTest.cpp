/*
 * Checks that a status line appended on the GUI thread shows at once, while one from a worker
 * thread arrives through the event queue and joins the earlier text after a CR LF.
 */
#include "Lib/conncfg/StatusLines.h"
#include "Lib/ui/entry/KorQDevUi.h"
#include "PLATFORM/sync/Thread.h"
#include "VASKO32/ui/status/StatusWnd.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <thread>

namespace {

// Gives up after 1000 rounds and returns whatever text is there, so a lost line fails the
// comparison instead of hanging the test.
std::string AwaitText(StatusWnd* status, const std::string& expected)
{
    // Lines from other threads come through the event queue.
    for (int round = 0; round < 1000 && status->GetText() != expected; ++round)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return status->GetText();
}

}  // namespace

TEST(ConnectionStatusLines, ReachTheStatusWindowFromAnyThread)
{
    plat::SetGuiThread();
    InitKorQDevUi();
    StatusWnd* status = StatusWnd::Instance();
    status->Create(nullptr);
    korqdev::AppendStatusLine("Verbindung zum Ger\xE4t COM 1 / 3 aufgebaut.");
    EXPECT_EQ(status->GetText(), "Verbindung zum Ger\xE4t COM 1 / 3 aufgebaut.");
    // The literal is split because b and e are hex digits and would otherwise be read as part of
    // the \xFC escape.
    std::thread worker([] { korqdev::AppendStatusLine("Daten\xFC" "bertragung"); });
    worker.join();
    EXPECT_EQ(AwaitText(status, "Verbindung zum Ger\xE4t COM 1 / 3 aufgebaut.\r\nDaten\xFC" "bertragung"),
              "Verbindung zum Ger\xE4t COM 1 / 3 aufgebaut.\r\nDaten\xFC" "bertragung");
    korqdev::SetStatusLineSink(nullptr);
    for (QWidget* window : QApplication::topLevelWidgets())
        window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete status;
}
