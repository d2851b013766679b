#pragma once

#include "Lib/dialogs/SendTimeDlg.h"

class CRedirectorCommCmdInterface;

// Sets the clock of a remote main program's device: the time goes out as
// the set-time command there. Shows the window of its base.
class ZEB_EXPORT CSendTimeRedirDlg : public CSendTimeDlg {
public:
    CSendTimeRedirDlg(CRedirectorCommCmdInterface* redirector, CKorDeviceAccess* device)
        : CSendTimeDlg(device), m_pRedirector(redirector)
    {
    }

    uint32_t SendTime(std::time_t time, bool showMessages) override;

private:
    CRedirectorCommCmdInterface* m_pRedirector;
};
