#pragma once

#include "Lib/dialogs/ModalDialog.h"

#include <string>
#include <vector>

// Shows a device's settings text file for editing and writes it back. Line
// breaks inside a value are stored as the bytes 0x8D and 0x8A so the file's
// own lines stay whole; the edit shows them as "^M" and "^J".
class ZEB_EXPORT CCommParDialog : public CModalDialog {
public:
    static constexpr size_t kMaxLine = 1023;

    CCommParDialog() : CModalDialog("CCommParDialog") {}

    // OK: the edit's lines written as the file's lines with CR LF, the marks
    // turned back into their bytes. False when the file cannot be written.
    bool Save(const std::vector<std::string>& lines) const;

    // The file's lines with their marks, or the default settings when the
    // file does not open.
    static std::vector<std::string> ReadLines(const std::string& path);

    std::string m_File;        // set by the caller
    bool m_ReadOnly = false;  // set by the caller: only cancel is offered
    std::vector<std::string> m_Lines;

protected:
    void OnInitDialog() override { m_Lines = ReadLines(m_File); }
};
