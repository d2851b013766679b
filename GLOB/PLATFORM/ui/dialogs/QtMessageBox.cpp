/*
 * Shows Win32-style message boxes as modal Qt boxes and translates types, buttons and answers
 * between the two. On the GUI thread the box runs directly. Another thread keeps its request on
 * its own stack, posts it to the GUI thread and sleeps until the answer is stored there. All
 * waiting threads share one mutex and one condition variable, so each checks the flag of its own
 * request.
 */
#include "PLATFORM/ui/dialogs/QtMessageBox.h"

#include "PLATFORM/dialogs/MessageBox.h"
#include "PLATFORM/ui/text/Cp1252.h"
#include "PLATFORM/ui/thread/GuiThreadPost.h"
#include "PLATFORM/ui/window/MainWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QThread>

#include <condition_variable>
#include <mutex>

namespace {

struct AnswerButton {
    int answer;
    QMessageBox::StandardButton button;
};

constexpr AnswerButton kAnswerButtons[] = {
    {IDOK, QMessageBox::Ok},       {IDCANCEL, QMessageBox::Cancel}, {IDABORT, QMessageBox::Abort},
    {IDRETRY, QMessageBox::Retry}, {IDIGNORE, QMessageBox::Ignore}, {IDYES, QMessageBox::Yes},
    {IDNO, QMessageBox::No},
};

QMessageBox::StandardButton ButtonOf(int answer)
{
    for (const AnswerButton& entry : kAnswerButtons)
        if (entry.answer == answer)
            return entry.button;
    return QMessageBox::NoButton;
}

QMessageBox::Icon IconOf(uint32_t type)
{
    switch (type & MB_ICONMASK) {
    case MB_ICONSTOP: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

int ShowOnGuiThread(const std::string& text, const std::string& caption, uint32_t type)
{
    QMessageBox::StandardButtons buttons;
    const std::vector<int> answers = plat::MessageBoxButtons(type);
    for (int answer : answers)
        buttons |= ButtonOf(answer);
    const QString title =
        caption.empty() ? QApplication::applicationName() : plat::Cp1252ToQString(caption);
    QMessageBox box(IconOf(type), title, plat::Cp1252ToQString(text), buttons,
                    plat::GetMainWindow());
    box.setDefaultButton(ButtonOf(plat::DefaultMessageBoxAnswer(type)));
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    const auto chosen = clicked ? box.standardButton(clicked) : QMessageBox::NoButton;
    // A box that ended without a button gives NoButton, which matches no table entry and so falls
    // through to the answers below.
    for (const AnswerButton& entry : kAnswerButtons)
        if (entry.button == chosen)
            return entry.answer;
    // Closed without a button: as Escape would.
    for (int answer : answers)
        if (answer == IDCANCEL || answer == IDNO)
            return answer;
    // A box with neither Cancel nor No answers with its first button, so the list must not be
    // empty.
    return answers.front();
}

// A message box asked for on another thread, answered on the GUI thread.
struct PendingBox {
    // References suffice because the asking thread stays in ShowQtMessageBox, keeping both strings
    // alive, until done is set.
    const std::string& text;
    const std::string& caption;
    uint32_t type;
    int answer = 0;
    bool done = false;
};

std::mutex g_boxLock;
std::condition_variable g_boxDone;

void AnswerOnGuiThread(PendingBox& box)
{
    const int answer = ShowOnGuiThread(box.text, box.caption, box.type);
    // Taken only after the box has closed, so the lock is never held while the user decides.
    std::lock_guard lock(g_boxLock);
    box.answer = answer;
    box.done = true;
    // Wakes all waiters, since a single wake-up could reach a thread whose own box is still open.
    // The lock is still held, so the asking thread cannot return and destroy the request before
    // this function has finished with it.
    g_boxDone.notify_all();
}

}  // namespace

namespace plat {

void BindMessageBoxesToQt()
{
    BindGuiThreadPosts();
    SetMessageBoxHandler(&ShowQtMessageBox);
}

int ShowQtMessageBox(const std::string& text, const std::string& caption, uint32_t type)
{
    QCoreApplication* app = QCoreApplication::instance();
    // The cast also gives null for a plain QCoreApplication, which cannot show widgets.
    if (!qobject_cast<QApplication*>(app))
        return DefaultMessageBoxAnswer(type);
    if (QThread::currentThread() == app->thread())
        return ShowOnGuiThread(text, caption, type);
    PendingBox box{text, caption, type};
    if (!PostToGuiThread([&box] { AnswerOnGuiThread(box); }))
        return DefaultMessageBoxAnswer(type);
    std::unique_lock lock(g_boxLock);
    // The predicate covers both spurious wake-ups and an answer stored before the wait began.
    g_boxDone.wait(lock, [&] { return box.done; });
    return box.answer;
}

}  // namespace plat
