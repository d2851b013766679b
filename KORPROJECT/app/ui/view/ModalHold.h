#pragma once

namespace remote {
class GuiHandOver;
}

// While it lives, remote requests that would change the project or the
// transfer are refused as busy: around a modal dialog, a popup menu or a
// command that pumps events, so that the project tree does not change under
// what they read at their start. GUI thread only.
class CModalHold {
public:
    CModalHold();
    ~CModalHold();
    CModalHold(const CModalHold&) = delete;
    CModalHold& operator=(const CModalHold&) = delete;

    // The application's hand-over; null: nothing is held.
    static void Bind(remote::GuiHandOver* handOver);

private:
    remote::GuiHandOver* m_handOver;
};
