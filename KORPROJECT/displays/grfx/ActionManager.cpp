/*
 * Turns mouse presses on the indicator display into selection, dragging and context menu commands.
 * A press settles the selection first, then starts the drag or shows the menu. m_selected is not
 * owned, so whoever destroys the selected element has to drop the selection beforehand. Points
 * arrive in client coordinates and are shifted by ClientOrigin where window coordinates are
 * needed.
 */
#include "KORPROJECT/displays/grfx/ActionManager.h"

#include "KORPROJECT/displays/grfx/ClientPoints.h"
#include "KORPROJECT/displays/grfx/DisplayStrings.h"
#include "KORPROJECT/displays/grfx/GrfxElem.h"
#include "KORPROJECT/indicators/MoveWnd.h"
#include "PLATFORM/ui/text/Cp1252.h"

#include <QMenu>
#include <QMouseEvent>

namespace {

void SetMark(DsplComp* elem, int on)
{
    // Null and components that are not a GrfxElem are passed over.
    if (auto* indicator = dynamic_cast<GrfxElem*>(elem)) indicator->SetSelected(on);
}

}  // namespace

std::vector<MenuEntry> ContextMenuEntries(bool withSelection)
{
    using namespace grfx;
    std::vector<MenuEntry> entries{{kCmdAddIndicator, kStrAddIndicator}};
    if (withSelection) {
        entries.push_back({kCmdProperties, kStrProperties});
        entries.push_back({kCmdDeleteIndicator, kStrDeleteIndicator});
    }
    const std::vector<MenuEntry> rest{{0, 0},
                                      {kCmdArrange, kStrArrange},
                                      {kCmdSaveLayout, kStrSaveLayout},
                                      {0, 0},
                                      {kCmdStatusWindow, kStrTransferStatus},
                                      {0, 0},
                                      {kCmdClose, kStrClose}};
    entries.insert(entries.end(), rest.begin(), rest.end());
    return entries;
}

ActionManager::ActionManager(QWidget* commandWnd, CommandReceiver* receiver)
    : m_commandWnd(commandWnd), m_receiver(receiver), m_moveWnd(std::make_unique<MoveWnd>(this))
{
}

ActionManager::~ActionManager() = default;

void ActionManager::SetCurrentSel(DsplComp* elem)
{
    // The old element is unmarked through its pointer, so it must still exist here; ClearSelection
    // is for one that is going away.
    if (m_selected) SetMark(m_selected, 0);
    m_selected = elem;
    if (!elem) return;
    elem->raise();
    SetMark(elem, 1);
}

void ActionManager::OnActionLButtonDown(int x, int y, DsplComp* elem)
{
    SetCurrentSel(elem);
    if (!elem) return;
    // The drag window works in this window's own coordinates, frame included.
    const QPoint origin = ClientOrigin(this);
    // MapClientPoint yields the manager's client coordinates; adding origin puts the point into
    // the same system as limits. With a frame of 2, client point (10, 10) becomes (12, 12).
    const QPoint start = MapClientPoint(elem, QPoint(x, y), this) + origin;
    const CRect client = ClientRect();
    const CRect limits(origin.x(), origin.y(), origin.x() + client.Width(), origin.y() + client.Height());
    m_moveWnd->StartDrag(elem, limits, CPoint(start.x(), start.y()));
}

void ActionManager::OnActionLButtonDblClk(int /*x*/, int /*y*/, DsplComp* elem)
{
    SetCurrentSel(elem);
}

void ActionManager::OnActionRButtonDown(int x, int y, DsplComp* elem)
{
    // A press on the background keeps the earlier selection, so the menu still offers its
    // properties and deletion.
    if (elem) SetCurrentSel(elem);
    QMenu menu;
    for (const MenuEntry& entry : ContextMenuEntries(m_selected != nullptr)) {
        if (entry.command == 0) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(plat::Cp1252ToQString(grfx::LoadString(entry.stringId)));
        action->setData(entry.command);
    }
    const DsplComp* from = elem ? elem : this;
    const QPoint global = from->mapToGlobal(QPoint(x, y) + ClientOrigin(from));
    QAction* chosen = menu.exec(global);
    if (!chosen) return;
    const int command = chosen->data().toInt();
    // The lambda copies receiver and command instead of holding this, since the manager may be
    // gone when it runs. Qt drops the call if m_commandWnd is destroyed first.
    QMetaObject::invokeMethod(
        m_commandWnd, [receiver = m_receiver, command] { receiver->OnCommand(command); }, Qt::QueuedConnection);
}

// Presses on the background; the manager's own frame does not size it.
void ActionManager::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint() - ClientOrigin(this);
    // Null as the element clears the selection and starts no drag.
    if (event->button() == Qt::LeftButton) OnActionLButtonDown(at.x(), at.y(), nullptr);
    if (event->button() == Qt::RightButton) OnActionRButtonDown(at.x(), at.y(), nullptr);
    event->accept();
}

// Nor does its frame show sizing cursors.
void ActionManager::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
}
