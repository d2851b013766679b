#pragma once

#include "KORPROJECT/remote/ChangeGate.h"
#include "PLATFORM/Export.h"

#include <QObject>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

namespace remote {

// Knows whether the GUI thread may run a change it did not start itself (a
// remote request, a file a second program handed over or dropped): only
// straight from the program's own event loop, not from a dialog's, a menu's
// or a drag's loop nested in it, with no popup menu open, and while nothing
// holds the program (a command, a dialog, an editing window, an in-place
// editor, a save, a load, a print-out, an export). Busy is the answer unless
// idle is proven here. A device exchange does not hold it: it makes only its
// own device busy. GUI thread only.
class ZEB_EXPORT IdleRule : public QObject, public ChangeGate {
public:
    // What holds the program: the busy answer says which. Exchange: the GUI
    // thread waits on a device exchange (a user's command's, a stop's wait
    // for the transfer's runs), with no dialog open. Display: the window that
    // shows measured values runs, which the transfer's stop may run beside.
    enum class Cause { Dialog, Save, Exchange, Display };

    IdleRule();
    ~IdleRule() override;

    bool IsIdle() const;
    // Runs the work once the program is idle, from its own loop, in the order asked.
    void WhenIdle(std::function<void()> work);

    // ChangeGate: 0 when idle, else why not (a save runs, a device exchange
    // holds the program, or a dialog, a command, a menu waits); Hold and
    // Release bracket an operation.
    uint32_t Refusal() const override;
    // Also 0 while the program waits in the display window's own loop and
    // in nothing taken since it opened.
    uint32_t StopRefusal() const override;
    void Hold() override { Hold(Cause::Dialog); }
    void Release() override { Release(Cause::Dialog); }
    void Hold(Cause cause);
    void Release(Cause cause);

private:
    // From each loop's rest: runs what waits if the program is idle there.
    void OnLoopRest();
    void RunWaiting();

    // Whether the program waits in the display window's loop alone.
    bool ShowsValuesOnly() const;

    std::array<int, 4> m_holds{};  // by cause
    // What held the program, and its loop level, when the display window opened.
    struct Shown {
        std::array<int, 4> holds;
        int loopLevel;
    };
    std::optional<Shown> m_shown;
    bool m_runArmed = false;
    std::deque<std::function<void()>> m_waiting;
    QMetaObject::Connection m_restWatch;
};

// While it lives, the program is busy. GUI thread only.
class IdleHold {
public:
    explicit IdleHold(IdleRule& rule, IdleRule::Cause cause = IdleRule::Cause::Dialog) : m_rule(rule), m_cause(cause)
    {
        m_rule.Hold(m_cause);
    }
    ~IdleHold() { m_rule.Release(m_cause); }
    IdleHold(const IdleHold&) = delete;
    IdleHold& operator=(const IdleHold&) = delete;

private:
    IdleRule& m_rule;
    IdleRule::Cause m_cause;
};

}  // namespace remote
