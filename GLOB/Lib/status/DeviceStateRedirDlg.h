#pragma once

#include "Lib/status/DeviceStateDlg.h"

class CRedirectorCommCmdInterface;

// The status of a remote main program's device, fetched by the status
// command there; no progress window. Shows the window of its base.
class ZEB_EXPORT CDeviceStateRedirDlg : public CDeviceStateDlg {
public:
    CDeviceStateRedirDlg(CRedirectorCommCmdInterface* redirector, CKorDeviceAccess* device)
        : CDeviceStateDlg(device), m_pRedirector(redirector)
    {
    }

    // The failed request's code, 0x40006 without a reply payload or the
    // remote result when not 0; the fields and out change only on 0.
    uint32_t ReceiveStatus(CGlbMem* out, bool withProgress) override;

private:
    CRedirectorCommCmdInterface* m_pRedirector;
};
