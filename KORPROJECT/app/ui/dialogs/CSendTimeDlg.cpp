#include "KORPROJECT/app/ui/dialogs/CSendTimeDlg.h"

#include "KORPROJECT/app/core/AppStrings.h"
#include "KORPROJECT/app/core/dialogs/ClockDate.h"
#include "PLATFORM/dialogs/MessageBox.h"
#include "PLATFORM/time/Clock.h"
#include "PLATFORM/ui/text/Cp1252.h"
#include "VASKO32/ui/dialog/DDX.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

const CSendTimeDlg::Field CSendTimeDlg::kFields[5] = {{kIdDay, &CSendTimeDlg::m_strDay},
                                                      {kIdMonth, &CSendTimeDlg::m_strMonth},
                                                      {kIdYear, &CSendTimeDlg::m_strYear},
                                                      {kIdHour, &CSendTimeDlg::m_strHour},
                                                      {kIdMinute, &CSendTimeDlg::m_strMinute}};

CSendTimeDlg::CSendTimeDlg(QWidget* parent) : CModalDialog(parent), m_clock(new QTimer(this))
{
    setWindowTitle(plat::Cp1252ToQString("Datum, Uhrzeit senden"));
    setFixedSize(360, 170);
    AddStatic(kIdClock, "PC-Datum", QRect(10, 10, 200, 20));
    const char* const labels[5] = {"Tag", "Mon.", "Jahr", "Std.", "Min."};
    int left = 10;
    for (int i = 0; i < 5; ++i) {
        AddStatic(kNoControlId, labels[i], QRect(left, 45, 45, 18));
        AddEdit(kFields[i].id, QRect(left, 65, 45, 22))->installEventFilter(this);
        left += 50;
    }
    QPushButton* close = AddButton(IDOK, "Schlie\xDF" "en", QRect(270, 10, 80, 24));
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(AddButton(kIdSendPcTime, "PC-Zeit senden", QRect(10, 120, 150, 24)), &QPushButton::clicked, this,
            [this] { OnSendPcTime(); });
    connect(AddButton(kIdSendManualTime, "manuelle Zeit senden", QRect(170, 120, 150, 24)),
            &QPushButton::clicked, this, [this] { OnSendManualTime(); });
    m_clock->setInterval(kClockPeriodMs);
    connect(m_clock, &QTimer::timeout, this, [this] { OnClock(); });
}

bool CSendTimeDlg::OnInitDialog()
{
    m_clock->start();
    const plat::CivilTime now = plat::LocalCivil(plat::Now());
    m_strDay = std::to_string(now.day);
    m_strMonth = std::to_string(now.month);
    m_strYear = std::to_string(now.year);
    m_strHour = std::to_string(now.hour);
    m_strMinute = std::to_string(now.minute);
    m_checkDepth = 0;
    CModalDialog::OnInitDialog();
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

bool CSendTimeDlg::IsDateValid()
{
    ++m_checkDepth;
    const auto number = [this](int id) { return korproject::LeadingNumber(plat::QStringToCp1252(Edit(id)->text())); };
    const bool valid = korproject::IsValidClockTime(number(kIdDay), number(kIdMonth), number(kIdYear),
                                                    number(kIdHour), number(kIdMinute));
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
    m_bSend = 1;
    EndDialog(kIdSendPcTime);
}

// The fields are checked as they leave their edits; a time typed and sent
// without leaving the edit is checked here, so no refused year reaches a clock.
void CSendTimeDlg::OnSendManualTime()
{
    if (!IsDateValid() || !UpdateData(true)) return;
    m_bSend = 1;
    EndDialog(kIdSendManualTime);
}

void CSendTimeDlg::done(int result)
{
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
