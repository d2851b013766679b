#pragma once

#include "Lib/dialogs/ModalDialog.h"

#include <cstdint>
#include <ctime>
#include <optional>

class CKorDeviceAccess;

// Sets the recorder's clock to a local time.
class ZEB_EXPORT CSendTimeDlg : public CModalDialog {
public:
    explicit CSendTimeDlg(CKorDeviceAccess* device) : CModalDialog("CSendTimeDlg"), m_pDevice(device) {}

    // Sends the time through the device's connection; 2 without a connection
    // or for a year the device cannot carry. With messages the user is told
    // how it went.
    virtual uint32_t SendTime(std::time_t time, bool showMessages);
    // The time of the last successful send; false before there was one.
    bool GetTimeSent(std::time_t& time) const;

protected:
    // Keeps a sent time and tells the user; returns the result.
    uint32_t Sent(uint32_t result, std::time_t time, bool showMessages);

    CKorDeviceAccess* m_pDevice;

private:
    std::optional<std::time_t> m_TimeSent;
};
