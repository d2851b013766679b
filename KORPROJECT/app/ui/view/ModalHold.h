#pragma once

#include "KORPROJECT/remote/ui/IdleRule.h"

// While it lives, the program is busy: remote requests that would change the
// project or the transfer are refused, and handed-over files wait. Around a
// modal dialog, a popup menu or a command, so that the project tree does not
// change under what they read at their start. GUI thread only.
class CModalHold {
public:
    // A save tells a refused caller so; everything else waits for the user.
    explicit CModalHold(remote::IdleRule::Cause cause = remote::IdleRule::Cause::Dialog);
    ~CModalHold();
    CModalHold(const CModalHold&) = delete;
    CModalHold& operator=(const CModalHold&) = delete;

    // The application's idle rule; null: nothing is held.
    static void Bind(remote::IdleRule* rule);

private:
    remote::IdleRule* m_rule;
    remote::IdleRule::Cause m_cause;
};
