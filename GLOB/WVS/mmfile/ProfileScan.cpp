/*
 * Finds one value in INI text by a single forward pass: skip trimmed lines to the wanted section
 * header, then test the lines after it against a pattern built from the key. Both loops share one
 * reader, so the key search starts where the section search stopped. Quotes are left on the value
 * found; stripping them is a separate call.
 */
#include "WVS/mmfile/ProfileScan.h"

#include "WVS/regexp/RegExp.h"
#include "WVS/regexp/RegExpLog.h"
#include "PLATFORM/text/Ascii.h"
#include "WVS/text/TextHelpers.h"


namespace zebutil {
namespace {

// Makes every character of the key literal. "<" and ">" stay bare: behind a
// backslash they would be word boundaries.
std::string KeyPattern(std::string_view key)
{
    std::string pattern = "^";
    for (const char c : key) {
        if (!plat::IsAsciiAlnum(c) && c != '<' && c != '>')
            pattern += '\\';
        pattern += c;
    }
    // The key "a.b" gives "^a\.b[ \t]*=(.*)$", so the dot matches only a dot and blanks may stand
    // before the "=".
    return pattern + "[ \t]*=(.*)$";
}

// Walks the trimmed lines of the text.
class LineReader {
public:
    explicit LineReader(std::string_view text) : m_text(text) {}

    bool Next(std::string& line)
    {
        if (m_text.empty())
            return false;
        uint32_t consumed = 0;
        line = ReadLn(m_text.data(), consumed, uint32_t(m_text.size()));
        // Drops at least one character even if nothing was consumed; otherwise the callers' loops
        // would never end.
        m_text.remove_prefix(std::max<size_t>(consumed, 1));
        return true;
    }

private:
    std::string_view m_text;
};

bool IsSectionLine(const std::string& line)
{
    return line.size() >= 2 && line.front() == '[' && line.back() == ']';
}

}  // namespace

std::optional<std::string> FindProfileValue(std::string_view text, const char* section, const char* key)
{
    if (!section || !*section || !key)
        return std::nullopt;
    const std::string_view trimmedKey = plat::TrimBlanks(key);
    if (trimmedKey.empty())
        return std::nullopt;

    LineReader lines(text);
    std::string line;
    const std::string wanted = plat::AsciiUpper(section);
    bool found = false;
    // The brackets are cut off before comparing: "[Main]" is compared as "MAIN".
    while (!found && lines.Next(line))
        found = IsSectionLine(line) && plat::AsciiUpper(std::string_view(line).substr(1, line.size() - 2)) == wanted;
    if (!found)
        return std::nullopt;

    CRegExp pattern(KeyPattern(trimmedKey).c_str(), 1);
    if (!pattern.CompiledOK())
        return std::nullopt;
    while (lines.Next(line)) {
        if (line.empty())
            continue;
        // A leading "[" ends the section even without a closing "]", so later sections of the same
        // name are not searched.
        if (line.front() == '[')
            break;
        if (pattern.Match(line.c_str()))
            return pattern[1];
        LogMatchError(pattern, "FindProfileValue");
    }
    return std::nullopt;
}

std::string UnquoteProfileValue(std::string_view value)
{
    value = plat::TrimBlanks(value);
    if (value.size() > 1 && value.front() == value.back() && (value.front() == '\'' || value.front() == '"'))
        value = value.substr(1, value.size() - 2);
    return std::string(value);
}

}  // namespace zebutil
