/*
 * Turns a modem's byte stream into replies in two stages: the reader gathers bytes into a line,
 * and the classifier maps the finished line to a ModemReply. The reader keeps its partial line
 * between calls, so a result may arrive in several pieces.
 */
#include "COMM/tapi/ModemReplies.h"

#include <string_view>

namespace comm {

bool ModemLineReader::Take(uint8_t byte, std::string& line)
{
    // A result ends with CR LF: nothing of it is left for the call's data.
    if (byte == '\r')
        return false;
    if (byte != '\n') {
        // Eighty characters are kept; the 81st sets the mark, and the LF then discards the line.
        if (m_line.size() < kMaxLine)
            m_line += char(byte);
        else
            m_overlong = true;
        return false;
    }
    const bool overlong = m_overlong;
    m_overlong = false;
    if (m_line.empty() || overlong) {
        m_line.clear();
        return false;
    }
    // After the swap m_line holds the caller's old text, so it is cleared.
    line.swap(m_line);
    m_line.clear();
    return true;
}

void ModemLineReader::Reset()
{
    m_line.clear();
    m_overlong = false;
}

ModemReply ClassifyModemLine(const std::string& text)
{
    std::string_view line(text);
    while (!line.empty() && line.back() == ' ')
        line.remove_suffix(1);
    struct Word {
        std::string_view text;
        ModemReply reply;
    };
    static constexpr Word kWords[] = {
        {"OK", ModemReply::Ok},
        {"RING", ModemReply::Ring},
        {"NO CARRIER", ModemReply::NoCarrier},
        {"ERROR", ModemReply::Error},
        {"NO DIALTONE", ModemReply::NoDialtone},
        {"NO DIAL TONE", ModemReply::NoDialtone},
        {"BUSY", ModemReply::Busy},
        {"NO ANSWER", ModemReply::NoAnswer},
    };
    for (const Word& w : kWords)
        if (line == w.text)
            return w.reply;
    // "CONNECT", or "CONNECT" and a rate: a blank or a slash follows.
    constexpr std::string_view kConnect = "CONNECT";
    // "CONNECT 9600" and "CONNECT/ARQ" match, "CONNECTED" does not.
    if (line.substr(0, kConnect.size()) == kConnect &&
        (line.size() == kConnect.size() || line[kConnect.size()] == ' ' || line[kConnect.size()] == '/'))
        return ModemReply::Connect;
    return ModemReply::Other;
}

}  // namespace comm
