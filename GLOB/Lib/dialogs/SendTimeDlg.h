#pragma once

#include "Lib/dialogs/DateRow.h"
#include "Lib/dialogs/ModalDialog.h"
#include "PLATFORM/dialogs/MessageBox.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>

class CKorDeviceAccess;

// Sets the recorder's clock to the PC's time or to a typed local time.
class ZEB_EXPORT CSendTimeDlg : public CModalDialog {
public:
    static constexpr int kTickMs = 500;
    static constexpr int kFirstYear = 1998, kLastYear = 2038;

    explicit CSendTimeDlg(CKorDeviceAccess* device) : CModalDialog("CSendTimeDlg"), m_pDevice(device) {}

    // Sends the time through the device's connection; 2 without a connection
    // or for a year the device cannot carry. With messages the user is told
    // how it went.
    virtual uint32_t SendTime(std::time_t time, bool showMessages);
    // The time of the last successful send; false before there was one.
    bool GetTimeSent(std::time_t& time) const;

    // "PC-Zeit senden" and "manuelle Zeit senden" (the accepted fields), with messages.
    uint32_t SendPcTime();
    uint32_t SendManualTime();
    // Leaving a field with the row as shown; false when the field is refused.
    bool LeaveField(const DateRow& shown, DateRow::Field field) { return m_Check.Leave(shown, field, m_Date); }
    // "Schließen" with the row as shown: true when the dialog may close.
    bool Close(const DateRow& shown) { return m_Check(shown); }
    // The clock display's text of now.
    void Tick();

    DateRow m_Date;      // the accepted texts of the fields
    std::string m_Clock;  // the PC's clock display

protected:
    // The fields show the present local time.
    void OnInitDialog() override;
    // Keeps a sent time and tells the user; returns the result.
    uint32_t Sent(uint32_t result, std::time_t time, bool showMessages);

    CKorDeviceAccess* m_pDevice;

private:
    // A send of the dialog's: one exchange, in the device's turn, of the
    // time read once it came; the user is told how it went afterwards.
    uint32_t SendInExchange(const std::function<std::time_t()>& time);

    std::optional<std::time_t> m_TimeSent;
    DateCheck m_Check{kFirstYear, kLastYear, MB_ICONEXCLAMATION};
};
