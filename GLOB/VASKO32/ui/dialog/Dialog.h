#pragma once

#include "PLATFORM/Export.h"

#include <QDialog>

#include <exception>

class CDialog;
class QPushButton;

// Thrown by CDataExchange::Fail and caught by CDialog::UpdateData, so an
// exchange stops at the control that failed.
class ZEB_EXPORT CUserException : public std::exception {
public:
    const char* what() const noexcept override { return "data exchange failed"; }
};

// One run of a dialog's data exchange: the direction and the dialog.
class ZEB_EXPORT CDataExchange {
public:
    CDataExchange(CDialog* dialog, bool saveAndValidate);

    // The control with that id (its object name); it becomes the one that
    // Fail focuses. Null when the dialog has no such control.
    QWidget* PrepareCtrl(int controlId);
    // Focuses the control prepared last and ends the exchange. The routine
    // that fails has shown its message already.
    [[noreturn]] void Fail();

    bool m_bSaveAndValidate;  // true: controls to data; false: data to controls
    CDialog* m_pDlgWnd;

private:
    QWidget* m_lastControl = nullptr;
};

// A dialog with data exchange; every control's object name is its numeric id.
class ZEB_EXPORT CDialog : public QDialog {
public:
    explicit CDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    // Runs DoDataExchange; false when a routine failed.
    bool UpdateData(bool saveAndValidate = true);
    QWidget* GetDlgItem(int controlId) const;

protected:
    virtual void DoDataExchange(CDataExchange* dx);
    // A push button of the dialog: the control id is its object name, the
    // text is in Windows-1252.
    QPushButton* AddButton(int controlId, const char* text, const QRect& place);
};
