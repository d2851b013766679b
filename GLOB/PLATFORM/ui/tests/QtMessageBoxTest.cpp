/*
 * Runs blocking message boxes without a person: a repeating timer fires inside the box's event
 * loop, records what the box shows and presses the button chosen in click. The message box call
 * returns only after that press, so a test sets click first and reads the seen fields afterwards.
 * The last test asks from a worker thread while the GUI thread runs a loop to serve the box.
 */
#include "PLATFORM/dialogs/MessageBox.h"
#include "PLATFORM/ui/dialogs/QtMessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Each test has an application of its own unless the program made one.
class QtMessageBoxTest : public ::testing::Test {
protected:
    QtMessageBoxTest()
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        if (!QApplication::instance())
            app = std::make_unique<QApplication>(argc, argv);
        QApplication::setApplicationName("ZebTest");
        plat::BindMessageBoxesToQt();
        // The "user": looks at the box once it is up and clicks.
        QObject::connect(&user, &QTimer::timeout, [this] {
            // There is no active modal widget until the box is up, so earlier ticks do nothing.
            // The value in click must be a button the box has, as button() gives null for others.
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                seenTitle = box->windowTitle();
                seenText = box->text();
                seenIcon = box->icon();
                seenDefault = box->standardButton(box->defaultButton());
                seenButtons = box->standardButtons();
                box->button(click)->click();
            }
        });
        user.start(10);
    }
    ~QtMessageBoxTest() override { plat::SetMessageBoxHandler({}); }

    int argc = 1;
    char name[8] = "test";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<QApplication> app;
    // Constructed before the application exists, but started only in the constructor body, because
    // a running timer needs the thread's event dispatcher.
    QTimer user;
    QMessageBox::StandardButton click = QMessageBox::Ok;
    QString seenTitle, seenText;
    QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
    QMessageBox::StandardButton seenDefault = QMessageBox::NoButton;
    QMessageBox::StandardButtons seenButtons;
};

TEST_F(QtMessageBoxTest, ShowsTextButtonsAndIconAndReturnsTheClickedButton)
{
    click = QMessageBox::No;
    // The text is passed as Windows-1252 bytes, 0xE4 and 0xF6 being the umlauts. MB_DEFBUTTON2
    // picks the second of Yes, No and Cancel, hence No.
    EXPECT_EQ(MessageBox("Ger\xE4t l\xF6schen?", "Frage", MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2),
              IDNO);
    EXPECT_EQ(seenTitle, "Frage");
    EXPECT_EQ(seenText, QString::fromUtf8("Ger\u00E4t l\u00F6schen?"));
    EXPECT_EQ(seenIcon, QMessageBox::Question);
    EXPECT_EQ(seenDefault, QMessageBox::No);
    EXPECT_EQ(seenButtons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
}

TEST_F(QtMessageBoxTest, EmptyCaptionShowsTheApplicationName)
{
    EXPECT_EQ(AfxMessageBox("Hinweis", MB_OK | MB_ICONSTOP), IDOK);
    EXPECT_EQ(seenTitle, "ZebTest");
    EXPECT_EQ(seenIcon, QMessageBox::Critical);
    EXPECT_EQ(seenButtons, QMessageBox::Ok);
}

TEST_F(QtMessageBoxTest, WorkerThreadWaitsForTheAnswerOnTheGuiThread)
{
    click = QMessageBox::Retry;
    std::atomic<int> answer{0};
    QEventLoop loop;
    std::thread worker([&] {
        answer = MessageBox("Verbindung", "Fehler", MB_RETRYCANCEL);
        // Queued, so quit runs on the GUI thread from within loop.exec() and not on the worker.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    EXPECT_EQ(answer, IDRETRY);
    EXPECT_EQ(seenTitle, "Fehler");
}

}  // namespace
