#pragma once

#include <QPoint>

class DsplComp;

// A component's client area lies inside its frame, centred in its window.
// Points in one component's client coordinates, moved into another's.
QPoint ClientOrigin(const DsplComp* comp);
QPoint MapClientPoint(const DsplComp* from, const QPoint& at, const DsplComp* to);
