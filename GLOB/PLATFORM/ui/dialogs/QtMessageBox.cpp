#include "PLATFORM/ui/dialogs/QtMessageBox.h"

#include "PLATFORM/dialogs/MessageBox.h"
#include "PLATFORM/ui/text/Cp1252.h"
#include "PLATFORM/ui/window/MainWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <deque>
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
    for (const AnswerButton& entry : kAnswerButtons)
        if (entry.button == chosen)
            return entry.answer;
    // Closed without a button: as Escape would.
    for (int answer : answers)
        if (answer == IDCANCEL || answer == IDNO)
            return answer;
    return answers.front();
}

// A message box asked for on another thread, answered on the GUI thread.
struct PendingBox {
    const std::string& text;
    const std::string& caption;
    uint32_t type;
    int answer = 0;
    bool done = false;
};

std::mutex g_boxLock;
std::condition_variable g_boxDone;
std::deque<PendingBox*> g_boxes;

void ShowNextQueuedBox()
{
    PendingBox* box = nullptr;
    {
        std::lock_guard lock(g_boxLock);
        if (g_boxes.empty())
            return;
        box = g_boxes.front();
        g_boxes.pop_front();
    }
    const int answer = ShowOnGuiThread(box->text, box->caption, box->type);
    std::lock_guard lock(g_boxLock);
    box->answer = answer;
    box->done = true;
    g_boxDone.notify_all();
}

// Lives on the GUI thread as a child of the application and shows the queued
// boxes. Workers post it a plain QEvent: the event is made and delivered by
// Qt's own code, so no object written by the worker is read on the GUI thread
// behind ThreadSanitizer's back (a queued functor call would be).
class BoxRelay : public QObject {
public:
    explicit BoxRelay(QObject* app) : QObject(app) {}
    ~BoxRelay() override
    {
        BoxRelay* self = this;
        s_current.compare_exchange_strong(self, nullptr);
    }

    static std::atomic<BoxRelay*> s_current;

protected:
    void customEvent(QEvent*) override { ShowNextQueuedBox(); }
};

std::atomic<BoxRelay*> BoxRelay::s_current{nullptr};

}  // namespace

namespace plat {

void BindMessageBoxesToQt()
{
    QCoreApplication* app = QCoreApplication::instance();
    BoxRelay* relay = BoxRelay::s_current.load();
    if (app && (!relay || relay->parent() != app))
        BoxRelay::s_current.store(new BoxRelay(app));
    SetMessageBoxHandler(&ShowQtMessageBox);
}

int ShowQtMessageBox(const std::string& text, const std::string& caption, uint32_t type)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!qobject_cast<QApplication*>(app))
        return DefaultMessageBoxAnswer(type);
    if (QThread::currentThread() == app->thread())
        return ShowOnGuiThread(text, caption, type);
    BoxRelay* relay = BoxRelay::s_current.load();
    if (!relay)
        return DefaultMessageBoxAnswer(type);
    // The request travels through our own queue: Qt's queue and semaphore
    // are invisible to ThreadSanitizer, the mutex is not.
    PendingBox box{text, caption, type};
    {
        std::lock_guard lock(g_boxLock);
        g_boxes.push_back(&box);
    }
    QCoreApplication::postEvent(relay, new QEvent(QEvent::User));
    std::unique_lock lock(g_boxLock);
    g_boxDone.wait(lock, [&] { return box.done; });
    return box.answer;
}

}  // namespace plat
