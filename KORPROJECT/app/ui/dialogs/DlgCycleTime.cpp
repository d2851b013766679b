/*
 * Edits a transfer's start time, its interval and its ring buffer size, where a size of 0 means no
 * ring buffer. Callers give and take the interval as one total in minutes, while the members hold
 * days, hours and minutes apart. An arrow click reads all fields, changes one part and writes all
 * fields back. OnOK makes its own exchange and closes only if neither the total interval nor the
 * size is negative.
 */
#include "KORPROJECT/app/ui/dialogs/DlgCycleTime.h"

#include "KORPROJECT/app/core/AppStrings.h"
#include "KORPROJECT/app/ui/dialogs/DateTimeExchange.h"
#include "KORPROJECT/app/ui/dialogs/UpDownArrows.h"
#include "PLATFORM/dialogs/MessageBox.h"
#include "PLATFORM/time/Clock.h"
#include "PLATFORM/ui/text/Cp1252.h"
#include "VASKO32/ui/dialog/DDX.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace {

constexpr int kMinutesPerDay = 1440;
constexpr int kMinutesPerHour = 60;

}  // namespace

DlgCycleTime::DlgCycleTime(int connectionType, QWidget* parent)
    : CModalDialog(parent), m_startTime(LocalDateTime(plat::Now())), m_connectionType(connectionType)
{
    setWindowTitle(plat::Cp1252ToQString("Eigenschaften der Daten\xFC" "bertragung"));
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* cycle = new QGroupBox(plat::Cp1252ToQString("Zyklus"), this);
    auto* grid = new QGridLayout(cycle);
    grid->addWidget(AddStatic(kNoControlId, "Start-Zeitpunkt"), 0, 0);
    QLineEdit* start = AddEdit(kIdStartTime);
    FitDateTimeEdit(start);
    grid->addWidget(start, 0, 1, 1, 3);
    grid->addWidget(AddStatic(kNoControlId, "Intervall"), 1, 0);
    struct Part {
        int edit, arrows;
        const char* label;
        int32_t* field;
    };
    const Part parts[] = {{kIdMinutes, kIdMinutesArrows, "Minuten", &m_minutes},
                          {kIdHours, kIdHoursArrows, "Stunden", &m_hours},
                          {kIdDays, kIdDaysArrows, "Tage", &m_days}};
    // Starts at 1 because the minutes share their row with the "Intervall" label.
    int row = 1;
    for (const Part& part : parts) {
        grid->addWidget(AddEdit(part.edit), row, 1);
        auto* arrows = new CUpDownArrows(part.arrows, this);
        // The field pointer is copied out of part, since parts is gone by the time an arrow is
        // clicked. It points at a member of this dialog and stays valid as long as the dialog
        // does.
        arrows->OnDeltaPos([this, field = part.field](int delta) { OnDeltaPos(*field, delta); });
        grid->addWidget(arrows, row, 2);
        grid->addWidget(AddStatic(kNoControlId, part.label), row++, 3);
    }
    left->addWidget(cycle);
    auto* ringRow = new QHBoxLayout;
    auto* ring = new QCheckBox(plat::Cp1252ToQString("Ringspeicher"), this);
    // The id as object name is what lets GetDlgItem find this box, which is not made by one of the
    // Add functions.
    ring->setObjectName(QString::number(kIdRingBuffer));
    connect(ring, &QCheckBox::clicked, this, [this] { OnRingBufferClicked(); });
    ringRow->addWidget(ring);
    ringRow->addWidget(AddEdit(kIdRingSize));
    ringRow->addWidget(AddStatic(kIdRingSizeUnit, "MB"));
    left->addLayout(ringRow);
    layout->addLayout(left);
    auto* buttons = new QVBoxLayout;
    AddOkCancel(buttons);
    buttons->addStretch();
    layout->addLayout(buttons);
}

// 1565 minutes become 1 day, 2 hours and 5 minutes: 1565 / 1440 is 1, the remaining 125 / 60 is 2,
// and 1565 % 60 is 5. The minutes can come straight from the total because a day is a whole number
// of hours.
void DlgCycleTime::SetIntervalMinutes(unsigned total)
{
    m_days = static_cast<int32_t>(total / kMinutesPerDay);
    m_hours = static_cast<int32_t>(total % kMinutesPerDay / kMinutesPerHour);
    m_minutes = static_cast<int32_t>(total % kMinutesPerHour);
}

unsigned DlgCycleTime::GetIntervalMinutes() const
{
    // A negative total would wrap to a huge number here; OnOK refuses one before it closes the
    // dialog.
    return static_cast<unsigned>(IntervalTotal());
}

// The parts may be out of their ranges (75 minutes, -1 hour); they count as
// they are.
int64_t DlgCycleTime::IntervalTotal() const
{
    // Widening to 64 bits before multiplying keeps large parts from overflowing. With 0 days, -1
    // hour and 75 minutes the total is 15.
    return (int64_t(m_hours) + int64_t(m_days) * 24) * kMinutesPerHour + m_minutes;
}

void DlgCycleTime::DoDataExchange(CDataExchange* dx)
{
    // The tick follows from the size and must be set before DDX_Check shows it: 2.0 ticks the box,
    // 0 clears it.
    if (!dx->m_bSaveAndValidate) m_useRingBuffer = m_ringBufferMB != 0 ? 1 : 0;
    DDX_DateTime(dx, kIdStartTime, m_startTime);
    DDX_Text(dx, kIdMinutes, m_minutes);
    DDX_Text(dx, kIdDays, m_days);
    DDX_Text(dx, kIdHours, m_hours);
    DDX_Text(dx, kIdRingSize, m_ringBufferMB);
    DDX_Check(dx, kIdRingBuffer, m_useRingBuffer);
    // Runs after both fields are read: 2 MB without a tick is saved as 0. An arrow click makes
    // this round trip too, so the disabled size edit then shows 0.
    if (dx->m_bSaveAndValidate && !m_useRingBuffer) m_ringBufferMB = 0;
}

bool DlgCycleTime::OnInitDialog()
{
    CModalDialog::OnInitDialog();
    // QCheckBox::clicked does not fire when code sets the tick, so the size edit's state has to be
    // matched to the box by hand.
    OnRingBufferClicked();
    const bool cycleEditable = m_connectionType != kProfibusDp;
    // Disabled edits still take part in the exchange, so their texts are read back on OK.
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
    // Reading first keeps what was typed in the other fields, which the write back would otherwise
    // overwrite. A text that cannot be read stops the step.
    if (!UpdateData(true)) return;
    // A delta of -1 raises the part. Nothing is carried over: 59 minutes become 60, which
    // IntervalTotal counts like one hour.
    field -= delta;
    UpdateData(false);
}

// The device keeps interval and ring size unsigned: a negative one would
// become a huge one there.
void DlgCycleTime::OnOK()
{
    if (!UpdateData(true)) return;
    // The total is tested, not its parts: 1 hour and -5 minutes make 55 and pass.
    if (IntervalTotal() < 0) {
        AfxMessageBox(korproject::LoadString(korproject::kStrNegativeInterval), MB_ICONEXCLAMATION);
        GetDlgItem(kIdMinutes)->setFocus();
        return;
    }
    // A negative size gets this far only with the box ticked, as the exchange sets it to 0
    // otherwise; the edit is therefore enabled and can take the focus.
    if (m_ringBufferMB < 0) {
        AfxMessageBox(korproject::LoadString(korproject::kStrNegativeRingSize), MB_ICONEXCLAMATION);
        GetDlgItem(kIdRingSize)->setFocus();
        return;
    }
    EndDialog(IDOK);
}
