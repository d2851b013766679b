#include "KORPROJECT/app/ui/dialogs/DlgCycleTime.h"

#include "KORPROJECT/app/core/AppStrings.h"
#include "KORPROJECT/app/ui/dialogs/DateTimeExchange.h"
#include "KORPROJECT/app/ui/dialogs/UpDownArrows.h"
#include "PLATFORM/dialogs/MessageBox.h"
#include "PLATFORM/time/Clock.h"
#include "PLATFORM/ui/text/Cp1252.h"
#include "VASKO32/ui/dialog/DDX.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>

namespace {

constexpr int kMinutesPerDay = 1440;
constexpr int kMinutesPerHour = 60;

}  // namespace

DlgCycleTime::DlgCycleTime(int connectionType, QWidget* parent)
    : CModalDialog(parent), m_startTime(LocalDateTime(plat::Now())), m_connectionType(connectionType)
{
    setWindowTitle(plat::Cp1252ToQString("Eigenschaften der Daten\xFC" "bertragung"));
    setFixedSize(330, 250);
    auto* cycle = new QGroupBox(plat::Cp1252ToQString("Zyklus"), this);
    cycle->setGeometry(10, 10, 220, 140);
    AddStatic(kNoControlId, "Start-Zeitpunkt", QRect(20, 32, 90, 20));
    AddEdit(kIdStartTime, QRect(110, 30, 110, 22));
    AddStatic(kNoControlId, "Intervall", QRect(20, 62, 90, 20));
    struct Part {
        int edit, arrows;
        const char* label;
        int32_t* field;
    };
    const Part parts[] = {{kIdMinutes, kIdMinutesArrows, "Minuten", &m_minutes},
                          {kIdHours, kIdHoursArrows, "Stunden", &m_hours},
                          {kIdDays, kIdDaysArrows, "Tage", &m_days}};
    int top = 60;
    for (const Part& part : parts) {
        AddEdit(part.edit, QRect(110, top, 40, 22));
        auto* arrows = new CUpDownArrows(part.arrows, this);
        arrows->setGeometry(150, top, 16, 22);
        arrows->OnDeltaPos([this, field = part.field](int delta) { OnDeltaPos(*field, delta); });
        AddStatic(kNoControlId, part.label, QRect(172, top + 2, 55, 20));
        top += 28;
    }
    auto* ring = new QCheckBox(plat::Cp1252ToQString("Ringspeicher"), this);
    ring->setObjectName(QString::number(kIdRingBuffer));
    ring->setGeometry(20, 165, 100, 22);
    connect(ring, &QCheckBox::clicked, this, [this] { OnRingBufferClicked(); });
    AddEdit(kIdRingSize, QRect(120, 165, 60, 22));
    AddStatic(kIdRingSizeUnit, "MB", QRect(185, 167, 30, 20));
    AddOkCancel(QRect(245, 15, 75, 24), QRect(245, 45, 75, 24));
}

void DlgCycleTime::SetIntervalMinutes(unsigned total)
{
    m_days = static_cast<int32_t>(total / kMinutesPerDay);
    m_hours = static_cast<int32_t>(total % kMinutesPerDay / kMinutesPerHour);
    m_minutes = static_cast<int32_t>(total % kMinutesPerHour);
}

unsigned DlgCycleTime::GetIntervalMinutes() const
{
    return static_cast<unsigned>(IntervalTotal());
}

// The parts may be out of their ranges (75 minutes, -1 hour); they count as
// they are.
int64_t DlgCycleTime::IntervalTotal() const
{
    return (int64_t(m_hours) + int64_t(m_days) * 24) * kMinutesPerHour + m_minutes;
}

void DlgCycleTime::DoDataExchange(CDataExchange* dx)
{
    if (!dx->m_bSaveAndValidate) m_useRingBuffer = m_ringBufferMB != 0 ? 1 : 0;
    DDX_DateTime(dx, kIdStartTime, m_startTime);
    DDX_Text(dx, kIdMinutes, m_minutes);
    DDX_Text(dx, kIdDays, m_days);
    DDX_Text(dx, kIdHours, m_hours);
    DDX_Text(dx, kIdRingSize, m_ringBufferMB);
    DDX_Check(dx, kIdRingBuffer, m_useRingBuffer);
    if (dx->m_bSaveAndValidate && !m_useRingBuffer) m_ringBufferMB = 0;
}

bool DlgCycleTime::OnInitDialog()
{
    CModalDialog::OnInitDialog();
    OnRingBufferClicked();
    const bool cycleEditable = m_connectionType != kProfibusDp;
    for (int id : {kIdStartTime, kIdMinutes, kIdHours, kIdDays, kIdMinutesArrows, kIdHoursArrows, kIdDaysArrows})
        GetDlgItem(id)->setEnabled(cycleEditable);
    return true;
}

void DlgCycleTime::OnRingBufferClicked()
{
    const bool ticked = qobject_cast<QCheckBox*>(GetDlgItem(kIdRingBuffer))->isChecked();
    GetDlgItem(kIdRingSize)->setEnabled(ticked);
    GetDlgItem(kIdRingSizeUnit)->setEnabled(ticked);
}

void DlgCycleTime::OnDeltaPos(int32_t& field, int delta)
{
    if (!UpdateData(true)) return;
    field -= delta;
    UpdateData(false);
}

// The device keeps interval and ring size unsigned: a negative one would
// become a huge one there.
void DlgCycleTime::OnOK()
{
    if (!UpdateData(true)) return;
    if (IntervalTotal() < 0) {
        AfxMessageBox(korproject::LoadString(korproject::kStrNegativeInterval), MB_ICONEXCLAMATION);
        GetDlgItem(kIdMinutes)->setFocus();
        return;
    }
    if (m_ringBufferMB < 0) {
        AfxMessageBox(korproject::LoadString(korproject::kStrNegativeRingSize), MB_ICONEXCLAMATION);
        GetDlgItem(kIdRingSize)->setFocus();
        return;
    }
    EndDialog(IDOK);
}
