#include "KORPROJECT/app/ui/dialogs/DlgStartEnd.h"

#include "KORPROJECT/app/ui/dialogs/DateTimeExchange.h"
#include "PLATFORM/ui/text/Cp1252.h"

DlgStartEnd::DlgStartEnd(QWidget* parent) : CModalDialog(parent), m_start(LocalDateTime(0)), m_end(LocalDateTime(0))
{
    setWindowTitle(plat::Cp1252ToQString("Zeitraum eingeben"));
    setFixedSize(330, 100);
    AddStatic(kNoControlId, "Startzeitpunkt:", QRect(10, 17, 90, 20));
    AddEdit(kIdStart, QRect(100, 15, 130, 22));
    AddStatic(kNoControlId, "Endzeitpunkt:", QRect(10, 52, 90, 20));
    AddEdit(kIdEnd, QRect(100, 50, 130, 22));
    AddOkCancel(QRect(245, 15, 75, 24), QRect(245, 45, 75, 24));
}

void DlgStartEnd::DoDataExchange(CDataExchange* dx)
{
    DDX_DateTime(dx, kIdStart, m_start);
    DDX_DateTime(dx, kIdEnd, m_end);
}
