#pragma once

#include "KORPROJECT/app/ui/dialogs/ModalDialog.h"

#include <string>

namespace korproject {
struct VersionRecord;
}

// The program's product name, maker, description, copyright and version from
// its version record, in the user-interface language where the record has it.
class CAboutDlg : public CModalDialog {
public:
    enum : int {
        IDD = 100,
        kIdProductName = 1215,
        kIdFileDescription = 1216,
        kIdCopyright = 1217,
        kIdCompany = 1218,
        kIdVersion = 1219,
    };

    // The program's own record.
    CAboutDlg();
    // A record of the caller's; null stands for a program without one.
    explicit CAboutDlg(const korproject::VersionRecord* record, QWidget* parent = nullptr);

    std::string m_strCompany;
    std::string m_strCopyright;
    std::string m_strFileDescription;
    std::string m_strProductName;
    std::string m_strVersion;

protected:
    void DoDataExchange(CDataExchange* dx) override;
};

// The application's about command: shows the box modally.
void OnAppAbout();
