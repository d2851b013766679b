/*
 * Names controls by their ids and creates labels as children of the dialog, which thereby owns
 * them.
 */
#include "KORPROJECT/displays/grfx/DialogControls.h"

#include "PLATFORM/ui/text/Cp1252.h"

#include <QLabel>

void NameControl(QWidget* control, int id)
{
    control->setObjectName(QString::number(id));
}

void AddStatic(QWidget* dialog, const char* text, const QRect& place)
{
    auto* label = new QLabel(plat::Cp1252ToQString(text), dialog);
    label->setGeometry(place);
}
