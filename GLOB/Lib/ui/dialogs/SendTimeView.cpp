/*
 * Shows the PC's clock and a date row, and sends either time on request. The timer drives the
 * clock: Tick updates the dialog object and its text is copied to the label. The date row is
 * checked field by field on focus loss, and is read as a whole for sending it and for closing,
 * which the dialog object can refuse.
 */
#include "Lib/ui/dialogs/SendTimeView.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

using namespace korqdev::ui;

namespace {

constexpr uint32_t kSendTimeViewHelpId = 131201;

}  // namespace

SendTimeView::SendTimeView(CSendTimeDlg& dlg) : m_Dlg(dlg)
{
    setObjectName(QString::number(kTemplate));
    setWindowTitle("Datum, Uhrzeit senden");
    auto* grid = new QGridLayout(this);
    m_Clock = Label(this, "PC-Datum", 11122);
    grid->addWidget(m_Clock, 0, 0, 1, 6);
    DateLabels(this, grid, 1, "Mon.");
    // The ids follow the order day, month, year, hour, minute, so 11038 is the month and 11006 the
    // year.
    m_Date = std::make_unique<DateEdits>(this, grid, 2, "", std::array<int, 5>{11005, 11038, 11006, 11040, 11041});
    QPushButton* manual = Button(this, 11120, "manuelle Zeit senden");
    QPushButton* pc = Button(this, 11119, "PC-Zeit senden");
    QPushButton* close = Button(this, 1, "Schlie\xDF" "en");
    grid->addWidget(manual, 3, 0, 1, 2);
    grid->addWidget(pc, 3, 2, 1, 2);
    grid->addWidget(close, 4, 0, 1, 2);
    grid->addWidget(HelpButton(this, kSendTimeViewHelpId), 4, 2, 1, 2);

    // The return type of the second lambda must be written out: deduced, it would be a copy, and
    // the reference passed on would point to a temporary.
    m_Date->OnLeave([this](const DateRow& shown, DateRow::Field field) { return m_Dlg.LeaveField(shown, field); },
                    [this]() -> const DateRow& { return m_Dlg.m_Date; });
    connect(manual, &QPushButton::clicked, this, [this] {
        // Stored first because SendManualTime takes no argument.
        m_Dlg.m_Date = m_Date->Shown();
        m_Dlg.SendManualTime();
    });
    connect(pc, &QPushButton::clicked, this, [this] { m_Dlg.SendPcTime(); });
    connect(close, &QPushButton::clicked, this, [this] { accept(); });

    m_Date->Show(m_Dlg.m_Date);
    SetText(m_Clock, m_Dlg.m_Clock);
    m_Timer = new QTimer(this);
    m_Timer->setInterval(CSendTimeDlg::kTickMs);
    connect(m_Timer, &QTimer::timeout, this, [this] { OnTimer(); });
    m_Timer->start();
}

SendTimeView::~SendTimeView() = default;

void SendTimeView::OnTimer()
{
    m_Dlg.Tick();
    SetText(m_Clock, m_Dlg.m_Clock);
}

void SendTimeView::accept()
{
    // On a refusal the timer has not been stopped yet, so the clock runs on in the open window.
    if (!m_Dlg.Close(m_Date->Shown()))
        return;
    m_Timer->stop();
    CDialog::accept();
}
