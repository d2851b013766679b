#pragma once

#include "Lib/dialogs/CommParDialog.h"
#include "VASKO32/ui/dialog/Dialog.h"

class QPlainTextEdit;

// The window of the settings text editor.
class CommParView : public CDialog {
public:
    static constexpr int kTemplate = 10145;

    explicit CommParView(CCommParDialog& dlg);

    // Writes the edit's lines to the file and ends.
    void accept() override;

private:
    CCommParDialog& m_Dlg;
    QPlainTextEdit* m_Text;
};
