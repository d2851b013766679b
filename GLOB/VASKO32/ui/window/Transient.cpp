#include "VASKO32/ui/window/Transient.h"

#include <QWidget>
#include <QWindow>

namespace vasko32 {

void MakeTransientFor(QWidget* window, QWidget* owner)
{
    window->winId();  // makes the native window the link needs
    QWindow* ownerWindow = nullptr;
    if (owner) {
        owner->window()->winId();
        ownerWindow = owner->window()->windowHandle();
    }
    window->windowHandle()->setTransientParent(ownerWindow);
}

}  // namespace vasko32
