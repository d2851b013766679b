#pragma once

#include "KORPROJECT/app/ui/dialogs/ModalDialog.h"

#include <string>

class QComboBox;

// The user-interface language of the next start, chosen among the languages
// the profile offers ("Settings", "LanguageCount", "Language1" ...).
class CLanguageDialog : public CModalDialog {
public:
    enum : int { IDD = 168, kIdPrompt = 1013, kIdLanguages = 1014 };

    explicit CLanguageDialog(QWidget* parent = nullptr);

    bool OnInitDialog() override;

    std::string m_strLanguage;  // the language in use

protected:
    void OnOK() override;

private:
    QComboBox* m_languages;
};
