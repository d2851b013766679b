#include "KORPROJECT/app/ui/dialogs/CLanguageDialog.h"

#include "KORPROJECT/app/core/AppStrings.h"
#include "KORPROJECT/app/core/dialogs/LanguageEntry.h"
#include "PLATFORM/dialogs/MessageBox.h"
#include "PLATFORM/profile/AppProfile.h"
#include "PLATFORM/ui/text/Cp1252.h"

#include <QComboBox>

#include <cstdio>

namespace {

constexpr const char* kSection = "Settings";
constexpr const char* kLanguage = "Language";

std::string EntryKey(int32_t number)
{
    char key[32];
    std::snprintf(key, sizeof key, "Language%d", number);
    return key;
}

}  // namespace

CLanguageDialog::CLanguageDialog(QWidget* parent) : CModalDialog(parent), m_languages(new QComboBox(this))
{
    setWindowTitle(plat::Cp1252ToQString("Sprache"));
    setFixedSize(330, 110);
    AddStatic(kIdPrompt, "W\xE4hlen Sie aus den zur Verf\xFCgung stehenden Sprachen:", QRect(10, 10, 300, 20));
    m_languages->setObjectName(QString::number(kIdLanguages));
    m_languages->setGeometry(10, 35, 200, 24);
    AddOkCancel(QRect(10, 75, 75, 24), QRect(95, 75, 75, 24));
    AddHelpButton(IDD, QRect(180, 75, 75, 24));
}

// An empty entry leaves no gap: the later ones move up.
bool CLanguageDialog::OnInitDialog()
{
    CModalDialog::OnInitDialog();
    m_strLanguage = plat::GetProfileString(kSection, kLanguage, "");
    const int32_t count = plat::GetProfileInt(kSection, "LanguageCount", 0);
    m_languages->clear();
    int selected = -1;
    for (int32_t number = 1; number <= count; ++number) {
        const std::string entry = plat::GetProfileString(kSection, EntryKey(number), "");
        if (entry.empty()) continue;
        const korproject::LanguageEntry language = korproject::ParseLanguageEntry(entry);
        if (language.code == m_strLanguage) selected = m_languages->count();
        m_languages->addItem(plat::Cp1252ToQString(language.name),
                             QVariant::fromValue(korproject::PackLanguageCode(language.code)));
    }
    m_languages->setCurrentIndex(selected);
    return true;
}

void CLanguageDialog::OnOK()
{
    const int chosen = m_languages->currentIndex();
    if (m_languages->count() > 0 && chosen >= 0) {
        const std::string code = korproject::UnpackLanguageCode(m_languages->itemData(chosen).value<uint32_t>());
        if (code != m_strLanguage) {
            plat::WriteProfileString(kSection, kLanguage, code);
            AfxMessageBox(korproject::LoadString(korproject::kStrLanguageChanged), MB_OK);
        }
    }
    CModalDialog::OnOK();
}
