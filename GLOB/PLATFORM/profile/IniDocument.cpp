/*
 * Holds an INI text as lines grouped by section and edits it in place, so that comments, blank
 * lines and unknown lines survive. The constructor splits the bytes and builds two levels of
 * index: section name to position, and within each section key name to line number. Look-ups go
 * through these indexes and parse the line found afresh. Each change has to keep them in step with
 * the lines. Section 0 holds what comes before the first header; it has no name, so look-ups do
 * not reach it.
 */
#include "PLATFORM/profile/IniDocument.h"

#include "PLATFORM/text/Ascii.h"

#include <algorithm>
#include <utility>

namespace plat {

namespace {

// A line as the profile functions see it.
struct Parsed {
    enum Kind { Other, Header, Entry } kind = Other;
    std::string_view name;   // section or key, trimmed
    std::string_view value;  // entry value, trimmed
};

// Blank lines, lines starting with ';' and lines without '=' come back as Other. The first '='
// splits an entry, so "a=b=c" has the value "b=c". The views point into the line and last only as
// long as it is unchanged.
Parsed Parse(std::string_view line)
{
    const std::string_view text = TrimBlanks(line);
    if (text.empty() || text.front() == ';')
        return {};
    if (text.front() == '[') {
        const size_t close = text.find(']');
        // The length leaves out both brackets: in "[ab]" the ']' is at 3, so two characters are
        // taken from position 1. A header without ']' runs to the end of the line.
        const size_t len = close == std::string_view::npos ? std::string_view::npos : close - 1;
        return {Parsed::Header, TrimBlanks(text.substr(1, len)), {}};
    }
    const size_t eq = text.find('=');
    if (eq == std::string_view::npos)
        return {};
    // A value is text: it ends at a zero byte, so what is read can be written back as read.
    const std::string_view value = text.substr(eq + 1);
    return {Parsed::Entry, TrimBlanks(text.substr(0, eq)), TrimBlanks(value.substr(0, value.find('\0')))};
}

std::string Unquote(std::string_view value)
{
    // Strips one matching pair; the size test keeps a lone quote character from counting as both
    // ends.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return std::string(value);
}

// The form under which names are indexed.
std::string Folded(std::string_view name)
{
    return AsciiLower(TrimBlanks(name));
}

// Adds the name unless a spelling of it is there already.
void AddOnce(std::vector<std::string>& names, std::unordered_map<std::string, bool>& seen,
             std::string_view name)
{
    if (seen.emplace(Folded(name), true).second)
        names.emplace_back(name);
}

}  // namespace

size_t IniDocument::NameHash::operator()(std::string_view name) const
{
    size_t hash = 14695981039346656037u;  // FNV-1a over the lower-case bytes
    // Hashing ignores case because NameEqual does: names that compare equal must have equal
    // hashes, or the index would miss them.
    for (char c : name)
        hash = (hash ^ static_cast<unsigned char>(AsciiLower(c))) * 1099511628211u;
    return hash;
}

bool IniDocument::NameEqual::operator()(std::string_view a, std::string_view b) const
{
    return EqualsNoCase(a, b);
}

void IniDocument::Section::IndexKeys()
{
    keys.clear();
    keys.reserve(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        const Parsed entry = Parse(lines[i]);
        if (entry.kind == Parsed::Entry)
            keys.emplace(entry.name, i);
    }
}

IniDocument::IniDocument(std::string_view bytes)
{
    // A device sends its texts with CR alone at line ends.
    std::vector<std::string_view> lines;
    std::vector<size_t> headers;  // indexes in `lines`
    while (!bytes.empty()) {
        const size_t end = FindLineEnd(bytes);
        if (Parse(bytes.substr(0, end)).kind == Parsed::Header)
            headers.push_back(lines.size());
        lines.push_back(bytes.substr(0, end));
        if (end == std::string_view::npos)
            break;
        // CR LF counts as one line end. Taken as two, it would add an empty line after each line
        // of such a text.
        const bool crLf = bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n';
        bytes = bytes.substr(end + (crLf ? 2 : 1));
    }
    // Each section's lines copied once into a vector of their number.
    m_sections.resize(headers.size() + 1);
    for (size_t s = 0; s < m_sections.size(); ++s) {
        const size_t first = s == 0 ? 0 : headers[s - 1] + 1;
        const size_t end = s < headers.size() ? headers[s] : lines.size();
        if (s > 0)
            m_sections[s].header = lines[first - 1];
        m_sections[s].lines.assign(lines.begin() + static_cast<std::ptrdiff_t>(first),
                                   lines.begin() + static_cast<std::ptrdiff_t>(end));
        m_sections[s].IndexKeys();
    }
    IndexSections();
}

void IniDocument::IndexSections()
{
    m_index.clear();
    // Starts at 1 to leave out the unnamed section. Where a name occurs twice the first section
    // wins, and the entries of the later one are not found.
    for (size_t i = 1; i < m_sections.size(); ++i)
        m_index.emplace(Parse(m_sections[i].header).name, i);
}

const IniDocument::Section* IniDocument::FindSection(std::string_view section) const
{
    const auto found = m_index.find(TrimBlanks(section));
    return found == m_index.end() ? nullptr : &m_sections[found->second];
}

IniDocument::Section* IniDocument::FindSection(std::string_view section)
{
    return const_cast<Section*>(std::as_const(*this).FindSection(section));
}

std::optional<std::string> IniDocument::Find(std::string_view section, std::string_view key) const
{
    const Section* found = FindSection(section);
    if (!found)
        return std::nullopt;
    const auto entry = found->keys.find(TrimBlanks(key));
    if (entry == found->keys.end())
        return std::nullopt;
    // Quotes are removed only here; the stored line keeps them, so Text() writes an untouched
    // entry as it was read.
    return Unquote(Parse(found->lines[entry->second]).value);
}

// Names come in file order, each in its first spelling: "[Net]" followed by "[NET]" gives just
// "Net".
std::vector<std::string> IniDocument::SectionNames() const
{
    std::vector<std::string> names;
    std::unordered_map<std::string, bool> seen;
    for (size_t i = 1; i < m_sections.size(); ++i)
        AddOnce(names, seen, Parse(m_sections[i].header).name);
    return names;
}

std::vector<std::string> IniDocument::KeyNames(std::string_view section) const
{
    std::vector<std::string> names;
    std::unordered_map<std::string, bool> seen;
    if (const Section* found = FindSection(section))
        for (const std::string& line : found->lines) {
            const Parsed parsed = Parse(line);
            if (parsed.kind == Parsed::Entry)
                AddOnce(names, seen, parsed.name);
        }
    return names;
}

void IniDocument::Set(std::string_view section, std::string_view key, std::string_view value)
{
    section = TrimBlanks(section);
    key = TrimBlanks(key);
    Section* found = FindSection(section);
    if (!found) {
        // The new section's only line is at 0, so both indexes can be extended without a rebuild.
        // push_back may move the sections, so pointers from FindSection do not outlast it.
        m_sections.push_back({"[" + std::string(section) + "]", {std::string(key) + "=" + std::string(value)}, {}});
        m_sections.back().keys.emplace(key, 0);
        m_index.emplace(section, m_sections.size() - 1);
        return;
    }
    std::vector<std::string>& lines = found->lines;
    if (const auto entry = found->keys.find(key); entry != found->keys.end()) {
        std::string& line = lines[entry->second];
        // The key keeps the spelling it has in the file, whatever case the caller used. The right
        // side is built in full before the assignment, as the parsed name points into this same
        // line.
        line = std::string(Parse(line).name) + "=" + std::string(value);
        return;
    }
    // After the last line that is not blank.
    size_t insertAt = lines.size();
    // Blank lines that part this section from the next stay behind the new entry: for "a=1",
    // "b=2", "" the position goes from 3 to 2.
    while (insertAt > 0 && TrimBlanks(lines[insertAt - 1]).empty())
        --insertAt;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt),
                 std::string(key) + "=" + std::string(value));
    if (insertAt + 1 < lines.size())  // not appended: the lines after it moved
        for (auto& [name, index] : found->keys)
            if (index >= insertAt)
                ++index;
    found->keys.emplace(key, insertAt);
}

bool IniDocument::DeleteKey(std::string_view section, std::string_view key)
{
    Section* found = FindSection(section);
    if (!found || !found->keys.contains(TrimBlanks(key)))
        return false;
    key = TrimBlanks(key);
    // Removes repeated lines of the key as well; otherwise a later duplicate would become the
    // value that Find returns.
    std::erase_if(found->lines, [&](const std::string& line) {
        const Parsed entry = Parse(line);
        return entry.kind == Parsed::Entry && EqualsNoCase(entry.name, key);
    });
    // Removing lines shifts the numbers of those after them, so the key index is rebuilt.
    found->IndexKeys();
    return true;
}

bool IniDocument::DeleteSection(std::string_view section)
{
    if (!FindSection(section))
        return false;
    const std::string folded = Folded(section);
    // Takes out every section of that name, since a remaining duplicate would take the place of
    // the deleted one. Starting after the first element keeps the lines before any header.
    m_sections.erase(std::remove_if(m_sections.begin() + 1, m_sections.end(),
                                    [&](const Section& s) { return Folded(Parse(s.header).name) == folded; }),
                     m_sections.end());
    // Sections after a removed one have moved up, so the stored positions are no longer valid.
    IndexSections();
    return true;
}

std::string IniDocument::Text() const
{
    std::string text;
    for (const Section& section : m_sections) {
        // Section 0 has no header line to write. Each line ends in CR LF whatever the input used,
        // including a last line that had no line end.
        if (&section != &m_sections.front())
            text.append(section.header).append("\r\n");
        for (const std::string& line : section.lines)
            text.append(line).append("\r\n");
    }
    return text;
}

}  // namespace plat
