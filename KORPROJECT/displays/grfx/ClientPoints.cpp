#include "KORPROJECT/displays/grfx/ClientPoints.h"

#include "KORPROJECT/displays/DsplComp.h"

QPoint ClientOrigin(const DsplComp* comp)
{
    const CRect client = comp->ClientRect();
    return {(comp->width() - client.Width()) / 2, (comp->height() - client.Height()) / 2};
}

// Through global coordinates: the two need not be related windows.
QPoint MapClientPoint(const DsplComp* from, const QPoint& at, const DsplComp* to)
{
    const QPoint global = from->mapToGlobal(at + ClientOrigin(from));
    return to->mapFromGlobal(global) - ClientOrigin(to);
}
