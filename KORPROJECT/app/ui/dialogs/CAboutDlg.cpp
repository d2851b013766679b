#include "KORPROJECT/app/ui/dialogs/CAboutDlg.h"

#include "KORPROJECT/app/core/version/AboutTexts.h"
#include "PLATFORM/dialogs/MessageBox.h"
#include "PLATFORM/profile/AppProfile.h"
#include "PLATFORM/ui/text/Cp1252.h"
#include "PLATFORM/ui/window/MainWindow.h"

#include <QApplication>
#include <QLabel>
#include <QStyle>

namespace {

// The static texts are read only.
void ExchangeStatic(CDataExchange* dx, int controlId, const std::string& text)
{
    if (dx->m_bSaveAndValidate) return;
    if (auto* label = qobject_cast<QLabel*>(dx->PrepareCtrl(controlId))) label->setText(plat::Cp1252ToQString(text));
}

}  // namespace

CAboutDlg::CAboutDlg() : CAboutDlg(&korproject::ProgramVersionRecord(), plat::GetMainWindow()) {}

CAboutDlg::CAboutDlg(const korproject::VersionRecord* record, QWidget* parent) : CModalDialog(parent)
{
    setWindowTitle(QStringLiteral("Info"));
    setFixedSize(360, 150);
    auto* icon = new QLabel(this);
    icon->setPixmap(QApplication::style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(32, 32));
    icon->setGeometry(10, 10, 32, 32);
    AddStatic(kIdProductName, "ProdName", QRect(55, 10, 290, 18));
    AddStatic(kIdFileDescription, "Filedesc", QRect(55, 30, 290, 18));
    AddStatic(kIdCompany, "Company", QRect(55, 50, 290, 18));
    AddStatic(kIdCopyright, "Copyright", QRect(55, 70, 290, 18));
    AddStatic(kNoControlId, "Version", QRect(55, 90, 60, 18));
    AddStatic(kIdVersion, "xx.xx.xx", QRect(115, 90, 120, 18));
    QPushButton* ok = AddButton(IDOK, "OK", QRect(270, 115, 75, 24));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });

    const korproject::AboutTexts texts =
        korproject::ReadAboutTexts(record, plat::GetProfileString("Settings", "Language", "GR"));
    m_strCompany = texts.company;
    m_strCopyright = texts.copyright;
    m_strFileDescription = texts.fileDescription;
    m_strProductName = texts.productName;
    m_strVersion = texts.version;
}

void CAboutDlg::DoDataExchange(CDataExchange* dx)
{
    ExchangeStatic(dx, kIdCompany, m_strCompany);
    ExchangeStatic(dx, kIdCopyright, m_strCopyright);
    ExchangeStatic(dx, kIdFileDescription, m_strFileDescription);
    ExchangeStatic(dx, kIdProductName, m_strProductName);
    ExchangeStatic(dx, kIdVersion, m_strVersion);
}

void OnAppAbout()
{
    CAboutDlg about;
    about.DoModal();
}
