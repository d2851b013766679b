#pragma once

#include "KORPROJECT/displays/grfx/DsplManager.h"

#include <memory>
#include <vector>

class MoveWnd;

// Commands of the display's context menu.
constexpr int kCmdAddIndicator = 1300;
constexpr int kCmdProperties = 1301;
constexpr int kCmdDeleteIndicator = 1302;
constexpr int kCmdArrange = 1303;
constexpr int kCmdClose = 1304;
constexpr int kCmdSaveLayout = 1305;
constexpr int kCmdStatusWindow = 1308;

// What carries out the context menu's commands.
class CommandReceiver {
public:
    virtual void OnCommand(int id) = 0;

protected:
    ~CommandReceiver() = default;
};

// One entry of the context menu; command 0 is a separator.
struct MenuEntry {
    int command;
    uint32_t stringId;
    bool operator==(const MenuEntry&) const = default;
};

// The context menu's entries, with or without those for a selected element.
std::vector<MenuEntry> ContextMenuEntries(bool withSelection);

// The display manager of the indicator display: selection, dragging with
// the drag window, and the context menu whose commands go to the receiver.
// A chosen command is posted to the command window, as a menu's command
// message would be, so that it may delete this manager.
class ActionManager : public DsplManager {
public:
    ActionManager(QWidget* commandWnd, CommandReceiver* receiver);
    ~ActionManager() override;

    // Points are in elem's client coordinates (the manager's without elem).
    virtual void OnActionLButtonDown(int x, int y, DsplComp* elem);
    virtual void OnActionRButtonDown(int x, int y, DsplComp* elem);
    virtual void OnActionLButtonDblClk(int x, int y, DsplComp* elem);

    DsplComp* GetCurrentSel() const { return m_selected; }
    // Forgets the selection without touching the element.
    void ClearSelection() { m_selected = nullptr; }
    void SetCurrentSel(DsplComp* elem);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QWidget* m_commandWnd;
    CommandReceiver* m_receiver;
    DsplComp* m_selected = nullptr;
    std::unique_ptr<MoveWnd> m_moveWnd;
};
