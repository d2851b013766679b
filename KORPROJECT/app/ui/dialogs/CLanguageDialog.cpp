/*
 * Offers the languages listed in the profile in a combo box and writes the chosen code back to the
 * profile. OnInitDialog reads the current code and the list, and stores each code, packed into a
 * number, with its item. OnOK unpacks the chosen one and compares it with the code read at the
 * start, so an unchanged choice writes nothing and shows no message.
 */
#include "KORPROJECT/app/ui/dialogs/CLanguageDialog.h"

#include "KORPROJECT/app/core/AppStrings.h"
#include "KORPROJECT/app/core/dialogs/LanguageEntry.h"
#include "PLATFORM/dialogs/MessageBox.h"
#include "PLATFORM/profile/AppProfile.h"
#include "PLATFORM/ui/text/Cp1252.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>

namespace {

constexpr const char* kSection = "Settings";
constexpr const char* kLanguage = "Language";

}  // namespace

CLanguageDialog::CLanguageDialog(QWidget* parent) : CModalDialog(parent), m_languages(new QComboBox(this))
{
    setWindowTitle(plat::Cp1252ToQString("Sprache"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(AddStatic(kIdPrompt, "W\xE4hlen Sie aus den zur Verf\xFCgung stehenden Sprachen:"));
    m_languages->setObjectName(QString::number(kIdLanguages));
    m_languages->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    layout->addWidget(m_languages);
    auto* buttons = new QHBoxLayout;
    AddOkCancel(buttons);
    AddHelpButton(IDD, buttons);
    buttons->addStretch();
    layout->addLayout(buttons);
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
        const std::string entry = plat::GetProfileString(kSection, korproject::LanguageEntryKey(number), "");
        if (entry.empty()) continue;
        const korproject::LanguageEntry language = korproject::ParseLanguageEntry(entry);
        // Taken before addItem, count() is the index the new item will get: with entry 2 of 3
        // empty, entry 3 gets index 1. If two entries carry the current code, the later one is
        // selected.
        if (language.code == m_strLanguage) selected = m_languages->count();
        m_languages->addItem(plat::Cp1252ToQString(language.name),
                             QVariant::fromValue(korproject::PackLanguageCode(language.code)));
    }
    // With no match this is -1 and clears the choice; a QComboBox would otherwise keep the first
    // item it was given selected.
    m_languages->setCurrentIndex(selected);
    return true;
}

void CLanguageDialog::OnOK()
{
    const int chosen = m_languages->currentIndex();
    // With an empty list or no choice the dialog still closes, and the profile stays as it is.
    if (m_languages->count() > 0 && chosen >= 0) {
        const std::string code = korproject::UnpackLanguageCode(m_languages->itemData(chosen).value<uint32_t>());
        if (code != m_strLanguage) {
            plat::WriteProfileString(kSection, kLanguage, code);
            AfxMessageBox(korproject::LoadString(korproject::kStrLanguageChanged), MB_OK);
        }
    }
    CModalDialog::OnOK();
}
