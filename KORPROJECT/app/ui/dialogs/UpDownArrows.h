#pragma once

#include <QWidget>

#include <functional>

class QToolButton;

// An up-down arrow pair without a buddy, as the dialogs' arrow controls are:
// a click proposes a change of the position, -1 for the upper arrow and +1
// for the lower one (the default range runs from 100 down to 0), and the
// owner decides what it means.
class CUpDownArrows : public QWidget {
public:
    CUpDownArrows(int controlId, QWidget* parent);

    void OnDeltaPos(std::function<void(int delta)> handler) { m_handler = std::move(handler); }
    QToolButton* UpButton() const { return m_up; }
    QToolButton* DownButton() const { return m_down; }

private:
    QToolButton* m_up;
    QToolButton* m_down;
    std::function<void(int)> m_handler;
};
