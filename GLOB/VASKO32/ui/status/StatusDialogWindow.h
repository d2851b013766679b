#pragma once

#include "VASKO32/ui/dialog/Dialog.h"

#include <string>

class QPlainTextEdit;

// The status window: a read-only text of lines, a clear button and OK.
class StatusDialogWindow : public CDialog {
public:
    static constexpr int kClearId = 20101;
    static constexpr int kTextId = 20102;
    static constexpr int kOkId = 1;

    explicit StatusDialogWindow(QWidget* parent);

    // Appends the text as a new line and scrolls to the end.
    void AppendLine(const std::string& text);
    // The whole text, lines joined by "\r\n", in Windows-1252.
    const std::string& Text() const { return m_text; }

private:
    void SetText(std::string text);

    QPlainTextEdit* m_edit;
    std::string m_text;
};
