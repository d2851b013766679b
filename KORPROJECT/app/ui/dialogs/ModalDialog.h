#pragma once

#include "VASKO32/ui/dialog/Dialog.h"

class QBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

// A modal dialog of the program: the caller sets its fields, DoModal loads
// them into the controls and runs it, and the fields hold the input once it
// ended with IDOK. Controls are built in code, named by their ids, and placed
// by layouts, so a text that grows (another language, font) grows the dialog.
class CModalDialog : public CDialog {
public:
    explicit CModalDialog(QWidget* parent = nullptr);

    // The id that ended the dialog (IDOK, IDCANCEL or a button's own).
    int DoModal();
    // Loads the fields into the controls; DoModal calls it before the run.
    virtual bool OnInitDialog();

protected:
    // Takes the controls into the fields and ends with IDOK; a refused input
    // keeps the dialog open.
    virtual void OnOK();
    virtual void OnCancel();
    void EndDialog(int result) { done(result); }
    // Esc and the close box.
    void reject() override { OnCancel(); }
    void showEvent(QShowEvent* event) override;

    QLabel* AddStatic(int controlId, const char* text);
    QLineEdit* AddEdit(int controlId);
    QPushButton* AddPushButton(int controlId, const char* text);
    // OK and "Abbrechen", bound to OnOK and OnCancel, into `buttons`.
    void AddOkCancel(QBoxLayout* buttons);
    // "Hilfe" (57670): the help topic of the dialog resource.
    void AddHelpButton(int dialogId, QBoxLayout* buttons);
};

// Windows without an id of their own.
inline constexpr int kNoControlId = -1;
