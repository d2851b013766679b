/*
 * Lets the user pick the PC time or a typed time and reports the choice through m_bSend and the
 * dialog's result. A timer keeps a label at the current time, while five edits start at the time
 * of opening and then belong to the user. An event filter notices an edit losing the focus and has
 * all five checked: a valid set stores that edit's text in its member, a refused one brings the
 * member's text back. Ending the dialog stops both the timer and these checks.
 */
#include "KORPROJECT/app/ui/dialogs/CSendTimeDlg.h"

#include "KORPROJECT/app/core/AppStrings.h"
#include "KORPROJECT/app/core/dialogs/ClockDate.h"
#include "PLATFORM/dialogs/MessageBox.h"
#include "PLATFORM/time/Clock.h"
#include "PLATFORM/ui/text/Cp1252.h"
#include "VASKO32/ui/dialog/DDX.h"

#include <QBoxLayout>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

// The constructor takes the columns from this order, so it must match the labels there: day,
// month, year, hour, minute.
const CSendTimeDlg::Field CSendTimeDlg::kFields[5] = {{kIdDay, &CSendTimeDlg::m_strDay},
                                                      {kIdMonth, &CSendTimeDlg::m_strMonth},
                                                      {kIdYear, &CSendTimeDlg::m_strYear},
                                                      {kIdHour, &CSendTimeDlg::m_strHour},
                                                      {kIdMinute, &CSendTimeDlg::m_strMinute}};

CSendTimeDlg::CSendTimeDlg(QWidget* parent) : CModalDialog(parent), m_clock(new QTimer(this))
{
    setWindowTitle(plat::Cp1252ToQString("Datum, Uhrzeit senden"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(AddStatic(kIdClock, "PC-Datum"), 1);
    // The literal is in two parts because a hex escape takes in every hex digit after it: written
    // as one, the e would become part of the character code.
    QPushButton* close = AddPushButton(IDOK, "Schlie\xDF" "en");
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, [this] { OnOK(); });
    top->addWidget(close);
    layout->addLayout(top);
    auto* fields = new QGridLayout;
    const char* const labels[5] = {"Tag", "Mon.", "Jahr", "Std.", "Min."};
    for (int i = 0; i < 5; ++i) {
        fields->addWidget(AddStatic(kNoControlId, labels[i]), 0, i);
        QLineEdit* edit = AddEdit(kFields[i].id);
        // Without the filter the dialog would not see this edit lose the focus, and its text would
        // be checked only on sending.
        edit->installEventFilter(this);
        fields->addWidget(edit, 1, i);
    }
    layout->addLayout(fields);
    auto* send = new QHBoxLayout;
    QPushButton* pcTime = AddPushButton(kIdSendPcTime, "PC-Zeit senden");
    connect(pcTime, &QPushButton::clicked, this, [this] { OnSendPcTime(); });
    QPushButton* manualTime = AddPushButton(kIdSendManualTime, "manuelle Zeit senden");
    connect(manualTime, &QPushButton::clicked, this, [this] { OnSendManualTime(); });
    send->addWidget(pcTime);
    send->addWidget(manualTime);
    send->addStretch();
    layout->addLayout(send);
    // Two ticks a second keep the shown seconds from lagging by a whole one.
    m_clock->setInterval(kClockPeriodMs);
    connect(m_clock, &QTimer::timeout, this, [this] { OnClock(); });
}

bool CSendTimeDlg::OnInitDialog()
{
    m_clock->start();
    const plat::CivilTime now = plat::LocalCivil(plat::Now());
    // The members are filled ahead of the base call, so an exchange made there finds them. The
    // numbers have no leading zeros: 09:07 gives "9" and "7".
    m_strDay = std::to_string(now.day);
    m_strMonth = std::to_string(now.month);
    m_strYear = std::to_string(now.year);
    m_strHour = std::to_string(now.hour);
    m_strMinute = std::to_string(now.minute);
    m_checkDepth = 0;
    CModalDialog::OnInitDialog();
    // Without this call the label would read "PC-Datum" until the first tick, 500 ms later.
    OnClock();
    return true;
}

void CSendTimeDlg::DoDataExchange(CDataExchange* dx)
{
    for (const Field& field : kFields) DDX_Text(dx, field.id, this->*field.text);
}

void CSendTimeDlg::OnClock()
{
    const plat::CivilTime now = plat::LocalCivil(plat::Now());
    char text[64];
    std::snprintf(text, sizeof text, "%02u.%02u.%04u %02u:%02u:%02u", unsigned(now.day), unsigned(now.month),
                  unsigned(now.year), unsigned(now.hour), unsigned(now.minute), unsigned(now.second));
    qobject_cast<QLabel*>(GetDlgItem(kIdClock))->setText(QString::fromLatin1(text));
}

QLineEdit* CSendTimeDlg::Edit(int id) const
{
    return qobject_cast<QLineEdit*>(GetDlgItem(id));
}

// Judges what the edits show now, not the members, and takes the five numbers together, so leaving
// one edit can be refused because of another.
bool CSendTimeDlg::IsDateValid()
{
    ++m_checkDepth;
    const auto number = [this](int id) { return korproject::LeadingNumber(plat::QStringToCp1252(Edit(id)->text())); };
    const bool valid = korproject::IsValidClockTime(number(kIdDay), number(kIdMonth), number(kIdYear),
                                                    number(kIdHour), number(kIdMinute));
    // The message box runs its own event loop and may take the focus from an edit, which leads
    // back here through eventFilter and OnKillFocus. That inner call finds a depth of 2 and
    // returns its verdict silently. The depth is lowered only after the message is closed.
    if (!valid && m_checkDepth == 1)
        AfxMessageBox(korproject::LoadString(korproject::kStrInvalidDate), MB_OK);
    --m_checkDepth;
    return valid;
}

bool CSendTimeDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && !m_ended) {
        for (const Field& field : kFields) {
            if (watched == GetDlgItem(field.id)) OnKillFocus(field);
        }
    }
    return CModalDialog::eventFilter(watched, event);
}

// Only the edit being left is stored, although all five were checked. Its member is thus the last
// accepted text of the field, and that is what a refused entry falls back to before the edit gets
// the focus again.
void CSendTimeDlg::OnKillFocus(const Field& field)
{
    QLineEdit* edit = Edit(field.id);
    if (IsDateValid()) {
        this->*field.text = plat::QStringToCp1252(edit->text());
        return;
    }
    edit->setText(plat::Cp1252ToQString(this->*field.text));
    edit->setFocus(Qt::OtherFocusReason);
}

void CSendTimeDlg::OnSendPcTime()
{
    // The edits are neither checked nor read on this way out, so the members say nothing about the
    // PC time.
    m_bSend = 1;
    EndDialog(kIdSendPcTime);
}

// The fields are checked as they leave their edits; a time typed and sent
// without leaving the edit is checked here, so no refused year reaches a clock.
void CSendTimeDlg::OnSendManualTime()
{
    // The check comes first, so refused texts are not exchanged into the members. If either step
    // fails the dialog stays open and m_bSend keeps its value.
    if (!IsDateValid() || !UpdateData(true)) return;
    m_bSend = 1;
    EndDialog(kIdSendManualTime);
}

void CSendTimeDlg::done(int result)
{
    // Set before the base call: closing the window takes the focus from an edit, and eventFilter
    // must find the flag set by then.
    m_ended = true;
    m_clock->stop();
    CModalDialog::done(result);
}

// The clock stops as the dialog ends (done).
void CSendTimeDlg::OnOK()
{
    m_bSend = 0;
    CModalDialog::OnOK();
}
