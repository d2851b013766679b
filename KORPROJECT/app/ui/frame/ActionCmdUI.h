#pragma once

#include "PLATFORM/command/CmdUI.h"

class QAction;
class QLabel;

// The update pass's view of a menu item or tool-bar button (one action).
class CActionCmdUI : public CCmdUI {
public:
    CActionCmdUI(uint32_t id, QAction* action) : CCmdUI(id), m_action(action) {}
    void Enable(bool on = true) override;
    void SetCheck(int check = 1) override;
    void SetText(const std::string& text) override;

private:
    QAction* m_action;
};

// The same of a status bar pane.
class CPaneCmdUI : public CCmdUI {
public:
    CPaneCmdUI(uint32_t id, QLabel* pane) : CCmdUI(id), m_pane(pane) {}
    void Enable(bool on = true) override;
    void SetCheck(int check = 1) override;
    void SetText(const std::string& text) override;

private:
    QLabel* m_pane;
};
