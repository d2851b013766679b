#include "KORPROJECT/remote/ui/GuiHandOver.h"

#include "KORPROJECT/remote/RequestDispatcher.h"

#include <QMetaObject>

namespace remote {

GuiHandOver::GuiHandOver(const RequestDispatcher& dispatcher, QObject* parent)
    : QObject(parent), m_dispatcher(dispatcher)
{
}

GuiHandOver::~GuiHandOver() = default;

void GuiHandOver::EnterModal() { ++m_modal; }

void GuiHandOver::LeaveModal()
{
    if (m_modal > 0 && --m_modal == 0)
        ScheduleDrain();  // from the top-level loop, not from inside the caller
}

void GuiHandOver::Post(std::function<void()> work)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_queue.push_back(std::move(work));
        m_pending.SetEvent();
    }
    ScheduleDrain();
}

void GuiHandOver::ScheduleDrain()
{
    QMetaObject::invokeMethod(this, [this] { Drain(false); }, Qt::QueuedConnection);
}

void GuiHandOver::ServePending() { Drain(true); }

void GuiHandOver::Drain(bool evenWhenModal)
{
    if (m_running || (m_modal > 0 && !evenWhenModal))
        return;
    m_running = true;
    for (;;) {
        std::function<void()> work;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            if (m_queue.empty()) {
                m_pending.ResetEvent();
                break;
            }
            work = std::move(m_queue.front());
            m_queue.pop_front();
        }
        work();
        if (m_modal > 0 && !evenWhenModal)
            break;  // the work opened a dialog that is still open
    }
    m_running = false;
}

uint32_t GuiHandOver::Dispatch(CGlbMem& request, CGlbMem& reply)
{
    CEvent done(false, true);
    uint32_t result = 0;
    Post([&] {
        result = m_dispatcher.DispatchRequest(request, reply);
        done.SetEvent();
    });
    // The GUI thread runs it at its top-level loop, or in ServePending while it
    // stops the transport; nothing else ends this wait.
    done.Wait(INFINITE);
    return result;
}

}  // namespace remote
