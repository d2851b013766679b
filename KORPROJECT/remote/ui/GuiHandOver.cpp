#include "KORPROJECT/remote/ui/GuiHandOver.h"

#include "KORPROJECT/remote/RequestDispatcher.h"

#include <QSocketNotifier>

namespace remote {

GuiHandOver::GuiHandOver(RequestDispatcher& dispatcher, QObject* parent)
    : QObject(parent), m_dispatcher(dispatcher),
      m_notifier(std::make_unique<QSocketNotifier>(m_pending.Fd(), QSocketNotifier::Read))
{
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] { Drain(); });
    // Dispatches run on the GUI thread only, where the counter lives.
    m_dispatcher.SetModalRunCheck([this] { return m_modal > 0; });
}

GuiHandOver::~GuiHandOver()
{
    m_dispatcher.SetModalRunCheck({});
}

void GuiHandOver::EnterModal() { ++m_modal; }

void GuiHandOver::LeaveModal()
{
    if (m_modal > 0)
        --m_modal;
}

void GuiHandOver::Post(std::function<void()> work)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_queue.push_back(std::move(work));
        m_pending.SetEvent();
    }
}

void GuiHandOver::ServePending() { Drain(); }

void GuiHandOver::Drain()
{
    if (m_running)
        return;
    m_running = true;
    m_notifier->setEnabled(false);  // a loop that the work pumps must not spin on it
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
    }
    m_running = false;
    m_notifier->setEnabled(true);
}

uint32_t GuiHandOver::Dispatch(CGlbMem& request, CGlbMem& reply)
{
    CEvent done(false, true);
    uint32_t result = 0;
    Post([&] {
        result = m_dispatcher.DispatchRequest(request, reply);
        done.SetEvent();
    });
    // The GUI thread runs it in whatever loop it pumps, or in ServePending
    // while it stops the transport; nothing else ends this wait.
    done.Wait(INFINITE);
    return result;
}

}  // namespace remote
