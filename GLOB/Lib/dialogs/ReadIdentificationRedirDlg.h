#pragma once

#include "Lib/dialogs/ReadIdentificationDlg.h"

class CRedirectorCommCmdInterface;

// Reads the identification of a remote main program's device through the
// identification command there. Shows the window of its base.
class ZEB_EXPORT CReadIdentificationRedirDlg : public CReadIdentificationDlg {
public:
    CReadIdentificationRedirDlg(CRedirectorCommCmdInterface* redirector, CKorDeviceAccess* device)
        : CReadIdentificationDlg(device), m_pRedirector(redirector)
    {
    }

    // The failed request's code; else 0x40006 without a reply payload, the
    // remote result when not 0, or 0 with the remote answer text.
    uint32_t FetchIdentification(std::string& answer) override;

private:
    CRedirectorCommCmdInterface* m_pRedirector;
};
