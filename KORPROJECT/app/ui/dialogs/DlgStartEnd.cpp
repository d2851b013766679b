/*
 * Asks for a period through two date-time edits that are exchanged with m_start and m_end.
 */
#include "KORPROJECT/app/ui/dialogs/DlgStartEnd.h"

#include "KORPROJECT/app/ui/dialogs/DateTimeExchange.h"
#include "PLATFORM/ui/text/Cp1252.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

// Both ends start at second 0 of 1970 in local time, unless the caller sets them before showing
// the dialog.
DlgStartEnd::DlgStartEnd(QWidget* parent) : CModalDialog(parent), m_start(LocalDateTime(0)), m_end(LocalDateTime(0))
{
    setWindowTitle(plat::Cp1252ToQString("Zeitraum eingeben"));
    auto* layout = new QHBoxLayout(this);
    auto* period = new QFormLayout;
    for (const auto& [id, label] : {std::pair{kIdStart, "Startzeitpunkt:"}, std::pair{kIdEnd, "Endzeitpunkt:"}}) {
        QLineEdit* edit = AddEdit(id);
        FitDateTimeEdit(edit);
        period->addRow(AddStatic(kNoControlId, label), edit);
    }
    layout->addLayout(period);
    auto* buttons = new QVBoxLayout;
    AddOkCancel(buttons);
    buttons->addStretch();
    layout->addLayout(buttons);
}

void DlgStartEnd::DoDataExchange(CDataExchange* dx)
{
    // The start is read first, so when the end's text is refused m_start may have changed already.
    DDX_DateTime(dx, kIdStart, m_start);
    DDX_DateTime(dx, kIdEnd, m_end);
}
