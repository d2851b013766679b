#pragma once

#include "KORPROJECT/remote/ChangeGate.h"
#include "PLATFORM/Export.h"

#include <QObject>

#include <deque>
#include <functional>

namespace remote {

// Knows whether the GUI thread may run a change it did not start itself (a
// remote request, a file a second program handed over or dropped): only
// straight from the program's own event loop, not from a dialog's, a menu's
// or a drag's loop nested in it, with no popup menu open, and while nothing
// holds the program (a command, a dialog, an editing window, an in-place
// editor, a save, a load, a print-out, an export, a device exchange). Busy is
// the answer unless idle is proven here. GUI thread only.
class ZEB_EXPORT IdleRule : public QObject, public ChangeGate {
public:
    IdleRule();
    ~IdleRule() override;

    bool IsIdle() const;
    // Runs the work once the program is idle, from its own loop, in the order asked.
    void WhenIdle(std::function<void()> work);

    // ChangeGate: MayChange is IsIdle; Hold and Release bracket an operation.
    bool MayChange() const override { return IsIdle(); }
    void Hold() override;
    void Release() override;

private:
    // From each loop's rest: runs what waits if the program is idle there.
    void OnLoopRest();
    void RunWaiting();

    int m_holds = 0;
    bool m_runArmed = false;
    std::deque<std::function<void()>> m_waiting;
    QMetaObject::Connection m_restWatch;
};

// While it lives, the program is busy. GUI thread only.
class IdleHold {
public:
    explicit IdleHold(IdleRule& rule) : m_rule(rule) { m_rule.Hold(); }
    ~IdleHold() { m_rule.Release(); }
    IdleHold(const IdleHold&) = delete;
    IdleHold& operator=(const IdleHold&) = delete;

private:
    IdleRule& m_rule;
};

}  // namespace remote
