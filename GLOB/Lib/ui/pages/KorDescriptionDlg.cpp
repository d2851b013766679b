/*
 * Shows one section of a description text in a read-only field. A derived class picks the section
 * through SectionFormat, and OnInitDialog turns that into a header, reads the matching text and
 * fills or hides the field. Nothing on these pages is written back to the storage.
 */
#include "Lib/ui/pages/KorDescriptionDlg.h"

#include "Lib/components/DescriptionFile.h"
#include "Lib/entry/Resources.h"
#include "VASKO32/config/VkCfgComp.h"

#include <QGridLayout>
#include <QPlainTextEdit>

namespace {

constexpr int kKorDescriptionDlgTemplate = 3024;
constexpr int kTextId = 11014;

}  // namespace

KorDescriptionDlg::KorDescriptionDlg(int parent, VkCfgDataMgr* data, XCfgManager* manager)
    : KorPage(kKorDescriptionDlgTemplate, parent, data, manager)
{
}

bool KorDescriptionDlg::CreateControls()
{
    auto* text = new QPlainTextEdit(this);
    text->setObjectName(QString::number(kTextId));
    text->setReadOnly(true);
    Grid()->addWidget(text, 0, 0);
    resize(360, 240);
    return true;
}

int KorDescriptionDlg::OnInitDialog()
{
    // This has to come first: a container page builds its section format from m_name, which is
    // filled by a loading exchange.
    KorPage::OnInitDialog();
    const std::string header = korqdev::SectionHeader(SectionFormat(), korqdev::LanguageCode());
    const std::string text = korqdev::ReadDescription(korqdev::DescriptionFilePath(), header);
    auto* edit = Item<QPlainTextEdit>(kTextId);
    edit->setPlainText(UiText(text).replace("\r\n", "\n"));
    edit->setVisible(!text.empty());
    return 1;
}

std::string KorCfgDeviceDlg::SectionFormat()
{
    return korqdev::kDeviceSection;
}

void KorQContainerDlg::DoDataExchange(CDataExchange* dx)
{
    KorDescriptionDlg::DoDataExchange(dx);
    // A saving pass leaves m_name as loaded.
    if (!dx->m_bSaveAndValidate) m_name = Component()->GetName();
}

std::string KorQContainerDlg::SectionFormat()
{
    return korqdev::ContainerSectionFormat(m_name);
}
