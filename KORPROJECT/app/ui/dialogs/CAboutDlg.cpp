/*
 * Shows a modal box of labels filled from a version record. The constructor lays out the labels
 * with placeholder texts and copies the record's texts into the string members. DoDataExchange
 * then carries the members into the labels, in that direction only. The control ids tie a member
 * to its label.
 */
#include "KORPROJECT/app/ui/dialogs/CAboutDlg.h"

#include "KORPROJECT/app/core/version/AboutTexts.h"
#include "PLATFORM/dialogs/MessageBox.h"
#include "PLATFORM/profile/AppProfile.h"
#include "PLATFORM/ui/text/Cp1252.h"
#include "PLATFORM/ui/window/MainWindow.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include <utility>

namespace {

// The static texts are read only.
void ExchangeStatic(CDataExchange* dx, int controlId, const std::string& text)
{
    if (dx->m_bSaveAndValidate) return;
    // A control that is no QLabel is passed over without a message.
    if (auto* label = qobject_cast<QLabel*>(dx->PrepareCtrl(controlId))) label->setText(plat::Cp1252ToQString(text));
}

}  // namespace

CAboutDlg::CAboutDlg() : CAboutDlg(&korproject::ProgramVersionRecord(), plat::GetMainWindow()) {}

CAboutDlg::CAboutDlg(const korproject::VersionRecord* record, QWidget* parent) : CModalDialog(parent)
{
    setWindowTitle(QStringLiteral("Info"));
    auto* layout = new QGridLayout(this);
    auto* icon = new QLabel(this);
    icon->setPixmap(QApplication::style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(32, 32));
    layout->addWidget(icon, 0, 0, Qt::AlignTop);
    int row = 0;
    // These four texts take rows 0 to 3 across columns 1 and 2, which leaves row at 4 for the
    // version line and at 5 for the button.
    for (const auto& [id, text] : {std::pair{kIdProductName, "ProdName"}, std::pair{kIdFileDescription, "Filedesc"},
                                   std::pair{kIdCompany, "Company"}, std::pair{kIdCopyright, "Copyright"}})
        layout->addWidget(AddStatic(id, text), row++, 1, 1, 2);
    layout->addWidget(AddStatic(kNoControlId, "Version"), row, 1);
    layout->addWidget(AddStatic(kIdVersion, "xx.xx.xx"), row++, 2);
    layout->setColumnStretch(2, 1);
    QPushButton* ok = AddPushButton(IDOK, "OK");
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    layout->addWidget(ok, row, 2, Qt::AlignRight);

    // The language is read anew for each box; GR is used when the profile names none.
    const korproject::AboutTexts texts =
        korproject::ReadAboutTexts(record, plat::GetProfileString("Settings", "Language", "GR"));
    // The members are set here already, so the first exchange into the labels replaces the
    // placeholders.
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
