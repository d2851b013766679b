#include "KORPROJECT/remote/ui/IdleRule.h"

#include "KORPROJECT/remote/RemoteResults.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QThread>
#include <QTimer>

namespace remote {

namespace {

// The loop that QApplication::exec runs; a dialog's or a menu's nests deeper.
constexpr int kProgramLoopLevel = 1;

}  // namespace

IdleRule::IdleRule() = default;

IdleRule::~IdleRule() { disconnect(m_restWatch); }

bool IdleRule::IsIdle() const
{
    QThread* here = QThread::currentThread();
    // A menu opened from the menu bar runs in the program's own loop: only
    // the open popup shows that the user is choosing from what it lists.
    return m_holds == decltype(m_holds){} && here == thread() && here->loopLevel() == kProgramLoopLevel &&
           !QApplication::activePopupWidget();
}

uint32_t IdleRule::Refusal() const
{
    if (IsIdle()) return 0;
    // A save pumps events from inside whatever started it; an exchange from
    // inside the command or the stop that waits on it.
    if (m_holds[size_t(Cause::Save)] > 0) return kSaveRuns;
    return m_holds[size_t(Cause::Exchange)] > 0 ? kDeviceExchangeRuns : kProgramBusy;
}

uint32_t IdleRule::StopRefusal() const { return ShowsValuesOnly() ? 0 : Refusal(); }

bool IdleRule::ShowsValuesOnly() const
{
    if (!m_shown || m_holds[size_t(Cause::Display)] != 1) return false;
    std::array<int, 4> others = m_holds;
    others[size_t(Cause::Display)] = 0;
    QThread* here = QThread::currentThread();
    // The window's own loop, one deeper than where it opened; a dialog, menu
    // or popup of its own would nest further or hold.
    return others == m_shown->holds && here == thread() && here->loopLevel() == m_shown->loopLevel + 1 &&
           !QApplication::activePopupWidget();
}

void IdleRule::Hold(Cause cause)
{
    if (cause == Cause::Display && m_holds[size_t(cause)] == 0)
        m_shown = Shown{m_holds, QThread::currentThread()->loopLevel()};
    ++m_holds[size_t(cause)];
}

void IdleRule::Release(Cause cause)
{
    int& holds = m_holds[size_t(cause)];
    if (holds > 0) --holds;
    if (cause == Cause::Display && holds == 0) m_shown.reset();
    OnLoopRest();
}

void IdleRule::WhenIdle(std::function<void()> work)
{
    m_waiting.push_back(std::move(work));
    // Each loop tells when it is about to wait: the program's own, once the
    // nested ones have ended, is where the work may run.
    if (!m_restWatch)
        if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(thread()))
            m_restWatch = connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { OnLoopRest(); });
    OnLoopRest();
}

void IdleRule::OnLoopRest()
{
    // A nested loop's rest is no chance: its end brings the program's loop to rest.
    if (m_waiting.empty() || m_runArmed || !IsIdle()) return;
    m_runArmed = true;
    // Not inside whatever tells: the work may ask the user.
    QTimer::singleShot(0, this, [this] { RunWaiting(); });
}

void IdleRule::RunWaiting()
{
    m_runArmed = false;
    while (!m_waiting.empty() && IsIdle()) {
        std::function<void()> work = std::move(m_waiting.front());
        m_waiting.pop_front();
        IdleHold hold(*this);
        work();
    }
    if (m_waiting.empty()) {
        disconnect(m_restWatch);
        m_restWatch = {};
    }
}

}  // namespace remote
