#pragma once

#include "KORPROJECT/app/ui/dialogs/ModalDialog.h"
#include "PLATFORM/time/OleDateTime.h"

#include <cstdint>

// The settings of a device's automatic data transfer: start time, interval in
// days, hours and minutes, and the ring buffer's size.
class DlgCycleTime : public CModalDialog {
public:
    enum : int {
        IDD = 175,
        kIdStartTime = 1020,
        kIdMinutes = 1021,
        kIdHours = 1022,
        kIdDays = 1023,
        kIdMinutesArrows = 1028,
        kIdHoursArrows = 1029,
        kIdDaysArrows = 1030,
        kIdRingBuffer = 1031,
        kIdRingSize = 1032,
        kIdRingSizeUnit = 1033,
    };
    // The connection type (KorQConnectionTypeTp) of the device's connection
    // configuration: Profibus DP (1) leaves only the ring buffer editable.
    static constexpr int kProfibusDp = 1;

    explicit DlgCycleTime(int connectionType, QWidget* parent = nullptr);

    void SetIntervalMinutes(unsigned total);
    unsigned GetIntervalMinutes() const;

    bool OnInitDialog() override;

    COleDateTime m_startTime;  // now, local time
    int32_t m_minutes = 0;
    int32_t m_days = 0;
    int32_t m_hours = 0;
    double m_ringBufferMB = 2.0;
    int m_useRingBuffer = 0;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;

private:
    int64_t IntervalTotal() const;
    void OnRingBufferClicked();
    void OnDeltaPos(int32_t& field, int delta);

    const int m_connectionType;
};
