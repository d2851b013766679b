/*
 * Builds two stacked tool buttons that report clicks to one handler as a step of -1 or +1; no
 * position is stored here.
 */
#include "KORPROJECT/app/ui/dialogs/UpDownArrows.h"

#include <QToolButton>
#include <QVBoxLayout>

CUpDownArrows::CUpDownArrows(int controlId, QWidget* parent)
    : QWidget(parent), m_up(new QToolButton(this)), m_down(new QToolButton(this))
{
    setObjectName(QString::number(controlId));
    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QToolButton* arrow : {m_up, m_down}) {
        // A click on an arrow leaves the keyboard focus in the control that had it.
        arrow->setFocusPolicy(Qt::NoFocus);
        arrow->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        layout->addWidget(arrow);
    }
    connect(m_up, &QToolButton::clicked, this, [this] {
        // Until OnDeltaPos sets a handler a click does nothing; calling an empty std::function
        // would throw.
        if (m_handler) m_handler(-1);
    });
    connect(m_down, &QToolButton::clicked, this, [this] {
        if (m_handler) m_handler(+1);
    });
}
