#include "KORPROJECT/remote/ui/GuiHandOver.h"

#include "KORPROJECT/remote/RequestDispatcher.h"

#include <QSocketNotifier>

namespace remote {

GuiHandOver::GuiHandOver(const RequestDispatcher& dispatcher, QObject* parent)
    : QObject(parent), m_dispatcher(dispatcher),
      m_notifier(std::make_unique<QSocketNotifier>(m_pending.Fd(), QSocketNotifier::Read))
{
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] { Drain(false); });
}

GuiHandOver::~GuiHandOver() = default;

void GuiHandOver::EnterModal()
{
    ++m_modal;
    m_notifier->setEnabled(false);
}

void GuiHandOver::LeaveModal()
{
    // What waits runs from the top-level loop, not from inside the caller.
    if (m_modal > 0 && --m_modal == 0 && !m_running)
        m_notifier->setEnabled(true);
}

void GuiHandOver::Post(std::function<void()> work)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_queue.push_back(std::move(work));
        m_pending.SetEvent();
    }
}

void GuiHandOver::ServePending() { Drain(true); }

void GuiHandOver::Drain(bool evenWhenModal)
{
    if (m_running || (m_modal > 0 && !evenWhenModal))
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
        if (m_modal > 0 && !evenWhenModal)
            break;  // the work opened a dialog that is still open
    }
    m_running = false;
    m_notifier->setEnabled(m_modal == 0);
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
