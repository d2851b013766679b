#include "KORPROJECT/remote/ui/GuiHandOver.h"

#include "KORPROJECT/remote/RequestDispatcher.h"

#include <QSocketNotifier>

namespace remote {

GuiHandOver::GuiHandOver(RequestDispatcher& dispatcher, QObject* parent)
    : QObject(parent), m_dispatcher(dispatcher),
      m_notifier(std::make_unique<QSocketNotifier>(m_pending.Fd(), QSocketNotifier::Read))
{
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] { Drain(); });
    // Dispatches run on the GUI thread only, where the rule lives.
    m_dispatcher.SetChangeGate(&m_idle);
}

GuiHandOver::~GuiHandOver()
{
    m_dispatcher.SetChangeGate(nullptr);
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

// The event stays set while work waits, so a loop that the work pumps runs
// the next piece inside it and never spins on an empty queue.
void GuiHandOver::Drain()
{
    for (;;) {
        std::function<void()> work;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            if (m_queue.empty())
                break;
            work = std::move(m_queue.front());
            m_queue.pop_front();
            if (m_queue.empty())
                m_pending.ResetEvent();
        }
        work();
    }
}

uint32_t GuiHandOver::Dispatch(CGlbMem& request, CGlbMem& reply)
{
    CEvent done(false, true);
    uint32_t result = 0;
    Post([&] {
        m_dispatcher.DispatchRequest(request, reply, [&](uint32_t answered) {
            result = answered;
            done.SetEvent();
        });
    });
    // The GUI thread runs it in whatever loop it pumps, or in ServePending
    // while it stops the transport; a device exchange answers once it has
    // ended, or at once when the program stops it. Nothing else ends this wait.
    done.Wait(INFINITE);
    return result;
}

}  // namespace remote
