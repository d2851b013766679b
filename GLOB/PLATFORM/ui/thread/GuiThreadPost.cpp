#include "PLATFORM/ui/thread/GuiThreadPost.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <atomic>
#include <deque>
#include <mutex>

namespace {

std::mutex g_lock;
std::deque<std::function<void()>> g_calls;

void RunQueuedCalls()
{
    for (;;) {
        std::function<void()> call;
        {
            std::lock_guard lock(g_lock);
            if (g_calls.empty())
                return;
            call = std::move(g_calls.front());
            g_calls.pop_front();
        }
        call();
    }
}

// A child of the application on the GUI thread. Posters send it a plain
// QEvent, made and delivered by Qt's own code, so nothing a poster wrote is
// read on the GUI thread except through the mutex.
class PostRelay : public QObject {
public:
    explicit PostRelay(QObject* app) : QObject(app) {}
    ~PostRelay() override
    {
        PostRelay* self = this;
        s_current.compare_exchange_strong(self, nullptr);
    }

    static std::atomic<PostRelay*> s_current;

protected:
    void customEvent(QEvent*) override { RunQueuedCalls(); }
};

std::atomic<PostRelay*> PostRelay::s_current{nullptr};

}  // namespace

namespace plat {

void BindGuiThreadPosts()
{
    QCoreApplication* app = QCoreApplication::instance();
    PostRelay* relay = PostRelay::s_current.load();
    if (app && (!relay || relay->parent() != app))
        PostRelay::s_current.store(new PostRelay(app));
}

bool PostToGuiThread(std::function<void()> call)
{
    PostRelay* relay = PostRelay::s_current.load();
    if (!relay)
        return false;
    {
        std::lock_guard lock(g_lock);
        g_calls.push_back(std::move(call));
    }
    QCoreApplication::postEvent(relay, new QEvent(QEvent::User));
    return true;
}

}  // namespace plat
