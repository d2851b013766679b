/*
 * Holds two windows that ask for a recording's start, or for its start and end. Both build their
 * rows from DateEdits, have each field checked by the dialog object on focus loss, and share the
 * button row. On OK the rows as shown go to the dialog object's Ok, and the window ends only if
 * that returns true.
 */
#include "Lib/ui/dialogs/StartTimeView.h"

#include <QLabel>
#include <QGridLayout>
#include <QPushButton>

using namespace korqdev::ui;

namespace {

// In the order day, month, year, hour, minute. Both windows use these ids, which does not clash
// because each window has its own controls.
constexpr std::array<int, 5> kStartIds{11037, 11039, 11040, 11042, 11002};
// Stands beside kStartIds in the same window, so no id may occur in both arrays.
constexpr std::array<int, 5> kEndIds{11048, 11049, 11050, 11051, 11046};
// The dialogs' own topics, as the framework numbers them after their templates.
constexpr uint32_t kStartHelpId = 131205;
constexpr uint32_t kStartEndHelpId = 131211;

// OK, Abbrechen and Hilfe under the rows.
void Buttons(QDialog* dialog, QGridLayout* grid, int row, uint32_t helpId)
{
    // The ids 1 and 2 are the numbers RunView reports for an accepted and a cancelled dialog.
    QPushButton* ok = Button(dialog, 1, "OK");
    QPushButton* cancel = Button(dialog, 2, "Abbrechen");
    grid->addWidget(ok, row, 1, 1, 2);
    grid->addWidget(cancel, row, 3, 1, 2);
    grid->addWidget(HelpCommandButton(dialog, helpId), row, 5);
    // accept is virtual, so this call reaches the view's own override and its check, although only
    // a QDialog is known here.
    QObject::connect(ok, &QPushButton::clicked, dialog, [dialog] { dialog->accept(); });
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->reject(); });
}

}  // namespace

StartTimeView::StartTimeView(CStartTimeDlg& dlg) : m_Dlg(dlg)
{
    setObjectName(QString::number(kTemplate));
    setWindowTitle("Aufzeichnung starten ab Zeitpunkt");
    auto* grid = new QGridLayout(this);
    DateLabels(this, grid, 0, "Monat");
    m_Start = std::make_unique<DateEdits>(this, grid, 1, "Aufzeichnungsbeginn:", kStartIds);
    Buttons(this, grid, 2, kStartHelpId);
    // The first callback judges the row as typed; the second gives a reference to the accepted
    // row, from which a refused edit is restored.
    m_Start->OnLeave([this](const DateRow& shown, DateRow::Field field) { return m_Dlg.LeaveField(shown, field); },
                     [this]() -> const DateRow& { return m_Dlg.m_Start; });
    m_Start->Show(m_Dlg.m_Start);
}

StartTimeView::~StartTimeView() = default;

void StartTimeView::accept()
{
    // A refused row leaves the window open with the typed text still in the edits.
    if (m_Dlg.Ok(m_Start->Shown()))
        CDialog::accept();
}

StartEndTimeView::StartEndTimeView(CStartEndTimeDlg& dlg) : m_Dlg(dlg)
{
    setObjectName(QString::number(kTemplate));
    setWindowTitle("Aufzeichnung in einem Zeitraum");
    auto* grid = new QGridLayout(this);
    DateLabels(this, grid, 0, "Monat");
    m_Start = std::make_unique<DateEdits>(this, grid, 1, "Aufzeichnungsbeginn:", kStartIds);
    m_End = std::make_unique<DateEdits>(this, grid, 2, "Aufzeichnungsende:", kEndIds);
    Buttons(this, grid, 3, kStartEndHelpId);
    // Each row has its own check and its own accepted row, so a refused field of the end is
    // restored from m_End and leaves the start alone.
    m_Start->OnLeave(
        [this](const DateRow& shown, DateRow::Field field) { return m_Dlg.LeaveStartField(shown, field); },
        [this]() -> const DateRow& { return m_Dlg.m_Start; });
    m_End->OnLeave([this](const DateRow& shown, DateRow::Field field) { return m_Dlg.LeaveEndField(shown, field); },
                   [this]() -> const DateRow& { return m_Dlg.m_End; });
    m_Start->Show(m_Dlg.m_Start);
    m_End->Show(m_Dlg.m_End);
}

StartEndTimeView::~StartEndTimeView() = default;

void StartEndTimeView::accept()
{
    // Both rows go into one call, and a single false keeps the window open.
    if (m_Dlg.Ok(m_Start->Shown(), m_End->Shown()))
        CDialog::accept();
}
