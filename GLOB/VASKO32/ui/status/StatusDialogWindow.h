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

    // A day-long transfer log stays within this many lines; beyond it the
    // oldest go, a few hundred at a time.
    static constexpr int kMaxLines = 10000;

    explicit StatusDialogWindow(QWidget* parent);

    // Appends the text as a new line and scrolls to the end; costs the same
    // however many lines the window holds.
    void AppendLine(const std::string& text);
    // The whole text, lines joined by "\r\n", in Windows-1252.
    std::string Text() const;

private:
    void DropOldestLines();

    QPlainTextEdit* m_edit;
};
