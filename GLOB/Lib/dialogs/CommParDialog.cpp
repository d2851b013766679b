/*
 * Turns a settings file into editable lines and back. ReadLines splits the file's bytes at line
 * ends and has Marked make the stored break bytes visible; Save runs each line through Unmarked
 * and joins them with CR LF. Marked and Unmarked have to change together, or a file read and saved
 * again would differ.
 */
#include "Lib/dialogs/CommParDialog.h"

#include "PLATFORM/files/File.h"
#include "PLATFORM/files/FileException.h"
#include "PLATFORM/files/WholeFile.h"
#include "VASKO32/log/Log.h"

namespace {

constexpr char kCrMark[] = "^M";
constexpr char kLfMark[] = "^J";
constexpr char kCrByte = char(0x8D);
constexpr char kLfByte = char(0x8A);

const std::vector<std::string> kDefaultSettings = {
    "[Settings]",
    "Password=30571946",
    "ModemInitString=\"EAY1L0D0X2X3=9^Y\"",
    "MaxBlockSize=512",
    "DirectCableConnection=1",
    "AutomaticSwitchToProfibus=1",
    "Baudrate=9600",
};

std::string Marked(const std::string& line)
{
    std::string text;
    for (char c : line)
        text += c == kCrByte ? kCrMark : c == kLfByte ? kLfMark : std::string(1, c);
    return text;
}

// The inverse of Marked: the text "a^Jb" becomes 'a', 0x8A, 'b'. A '^' before another character,
// or at the end of the line, is copied as it is.
std::string Unmarked(const std::string& line)
{
    std::string bytes;
    for (size_t i = 0; i < line.size(); ++i) {
        // At the last character compare sees one character, which never equals a two-character
        // mark, so line[i + 1] is read only when it exists.
        if (line.compare(i, 2, kCrMark) == 0 || line.compare(i, 2, kLfMark) == 0) {
            bytes += line[i + 1] == 'M' ? kCrByte : kLfByte;
            ++i;
        } else {
            bytes += line[i];
        }
    }
    return bytes;
}

}  // namespace

std::vector<std::string> CCommParDialog::ReadLines(const std::string& path)
{
    std::string bytes;
    if (plat::ReadWholeFile(path, bytes) != plat::FileRead::Ok)
        return kDefaultSettings;
    // Read as text: a line ends at LF, a CR before it belongs to the line end.
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < bytes.size()) {
        size_t end = bytes.find('\n', at);
        const size_t next = end == std::string::npos ? bytes.size() : end + 1;
        if (end == std::string::npos)
            end = bytes.size();
        // The test end > at keeps an empty line from looking at the byte before its own start.
        if (end > at && bytes[end - 1] == '\r')
            --end;
        lines.push_back(Marked(bytes.substr(at, end - at)));
        at = next;
    }
    return lines;
}

bool CCommParDialog::Save(const std::vector<std::string>& lines) const
{
    std::string bytes;
    for (const std::string& line : lines)
        bytes += Unmarked(line.substr(0, kMaxLine)) + "\r\n";
    // A refused Open and a thrown CFileException both end at the log line and return false.
    try {
        CFile file;
        if (file.Open(m_File.c_str(), CFile::modeCreate | CFile::modeWrite)) {
            file.Write(bytes.data(), unsigned(bytes.size()));
            file.Close();
            return true;
        }
    } catch (const CFileException&) {
    }
    // The dialog shows nothing of it; the log keeps it.
    vasko32::LogMsgLn("CCommParDialog: %s not written", m_File.c_str());
    return false;
}
