/*
 * Turns a comma-separated KEY=value text into a map and joins a port name with its configuration.
 * Parse cuts entries one by one, skips empty ones and those starting with ';', and stores the
 * others under upper-case keys, so Get and Set find them in any case. A later duplicate replaces
 * the earlier value.
 */
#include "COMM/config/PropertyMap.h"

#include "COMM/config/ConfigText.h"
#include "COMM/config/EscapedText.h"
#include "COMM/core/CommResults.h"
#include "WVS/log/Log.h"

using namespace comm;

namespace {

// Cuts the next entry off text at pos: up to the first comma that is not
// escaped by a backslash (one that is not itself escaped). Double quotes do
// not protect commas.
std::string CutEntry(const std::string& text, size_t& pos)
{
    std::string entry;
    // In A=1\,2,B=3 the first comma follows an odd run of backslashes and stays, so the entry is
    // A=1\,2.
    while (pos < text.size() && (text[pos] != ',' || EndsInEscape(entry)))
        entry += text[pos++];
    if (pos < text.size())
        ++pos;  // the comma
    while (pos < text.size() && IsBlank(text[pos]))
        ++pos;
    return entry;
}

std::string Unquoted(std::string value)
{
    // The size test keeps a lone quote from counting as both the opening and the closing one.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        return value.substr(1, value.size() - 2);
    return value;
}

}  // namespace

DWORD CPropertyMap::Parse(const char* text)
{
    std::string rest = text ? text : "";
    TrimLeft(rest);
    if (!rest.empty())
        m_entries[""] = rest;

    size_t pos = 0;
    while (pos < rest.size()) {
        std::string entry = CutEntry(rest, pos);
        TrimLeft(entry);
        if (entry.empty() || entry[0] == ';')
            continue;
        const size_t eq = entry.find('=');
        if (!IsAsciiLetter(entry[0]) || eq == std::string::npos) {
            zebutil::LogMsgLn(1, "CPropertyArray::CPropertyArray - illegal Config-Entry: %s.", entry.c_str());
            return kInvalidArgument;
        }
        // This cannot move eq, as '=' is not a blank.
        TrimRight(entry);
        std::string key = entry.substr(0, eq);
        TrimRight(key);
        std::string value = entry.substr(eq + 1);
        TrimLeft(value);
        // Null specials drop the backslash of every pair, so C:\\x is stored as C:\x.
        m_entries[UpperAscii(key)] = Unescape(Unquoted(value), nullptr);
    }
    return kOk;
}

std::string CPropertyMap::Get(const char* key) const
{
    auto it = m_entries.find(UpperAscii(key ? key : ""));
    return it == m_entries.end() ? std::string() : it->second;
}

void CPropertyMap::Set(const char* key, const std::string& value)
{
    m_entries[UpperAscii(key ? key : "")] = value;
}

void MergePortAndConfig(const char* name, const char* config, std::string& out)
{
    out.clear();
    if (!name || !*name)
        return;
    out = std::string(name) + "(" + Escape(config ? config : "", ")") + ")";
}
