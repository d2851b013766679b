#include "PLATFORM/profile/IniDocument.h"

#include "PLATFORM/text/Ascii.h"

namespace plat {

namespace {

// A line as the profile functions see it.
struct Parsed {
    enum Kind { Other, Header, Entry } kind = Other;
    std::string_view name;   // section or key, trimmed
    std::string_view value;  // entry value, trimmed
};

Parsed Parse(std::string_view line)
{
    const std::string_view text = TrimBlanks(line);
    if (text.empty() || text.front() == ';')
        return {};
    if (text.front() == '[') {
        const size_t close = text.find(']');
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
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return std::string(value);
}

void AddOnce(std::vector<std::string>& names, std::string_view name)
{
    for (const std::string& known : names)
        if (EqualsNoCase(known, name))
            return;
    names.emplace_back(name);
}

}  // namespace

IniDocument::IniDocument(std::string_view bytes)
{
    // A device sends its texts with CR alone at line ends.
    while (!bytes.empty()) {
        const size_t end = bytes.find_first_of("\r\n");
        m_lines.emplace_back(bytes.substr(0, end));
        if (end == std::string_view::npos)
            break;
        const bool crLf = bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n';
        bytes = bytes.substr(end + (crLf ? 2 : 1));
    }
}

std::optional<IniDocument::Range> IniDocument::FindSection(std::string_view section, size_t from) const
{
    section = TrimBlanks(section);
    for (size_t i = from; i < m_lines.size(); ++i) {
        const Parsed header = Parse(m_lines[i]);
        if (header.kind != Parsed::Header || !EqualsNoCase(header.name, section))
            continue;
        size_t end = i + 1;
        while (end < m_lines.size() && Parse(m_lines[end]).kind != Parsed::Header)
            ++end;
        return Range{i, end};
    }
    return std::nullopt;
}

std::optional<std::string> IniDocument::Find(std::string_view section, std::string_view key) const
{
    const auto range = FindSection(section);
    if (!range)
        return std::nullopt;
    key = TrimBlanks(key);
    for (size_t i = range->header + 1; i < range->end; ++i) {
        const Parsed entry = Parse(m_lines[i]);
        if (entry.kind == Parsed::Entry && EqualsNoCase(entry.name, key))
            return Unquote(entry.value);
    }
    return std::nullopt;
}

std::vector<std::string> IniDocument::SectionNames() const
{
    std::vector<std::string> names;
    for (const std::string& line : m_lines) {
        const Parsed parsed = Parse(line);
        if (parsed.kind == Parsed::Header)
            AddOnce(names, parsed.name);
    }
    return names;
}

std::vector<std::string> IniDocument::KeyNames(std::string_view section) const
{
    std::vector<std::string> names;
    if (const auto range = FindSection(section))
        for (size_t i = range->header + 1; i < range->end; ++i) {
            const Parsed parsed = Parse(m_lines[i]);
            if (parsed.kind == Parsed::Entry)
                AddOnce(names, parsed.name);
        }
    return names;
}

void IniDocument::Set(std::string_view section, std::string_view key, std::string_view value)
{
    section = TrimBlanks(section);
    key = TrimBlanks(key);
    const auto range = FindSection(section);
    if (!range) {
        m_lines.push_back("[" + std::string(section) + "]");
        m_lines.push_back(std::string(key) + "=" + std::string(value));
        return;
    }
    size_t insertAt = range->header + 1;
    for (size_t i = range->header + 1; i < range->end; ++i) {
        const Parsed entry = Parse(m_lines[i]);
        if (entry.kind == Parsed::Entry && EqualsNoCase(entry.name, key)) {
            m_lines[i] = std::string(entry.name) + "=" + std::string(value);
            return;
        }
        if (!TrimBlanks(m_lines[i]).empty())
            insertAt = i + 1;
    }
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(insertAt),
                   std::string(key) + "=" + std::string(value));
}

bool IniDocument::DeleteKey(std::string_view section, std::string_view key)
{
    const auto range = FindSection(section);
    if (!range)
        return false;
    key = TrimBlanks(key);
    bool changed = false;
    size_t end = range->end;
    for (size_t i = range->header + 1; i < end;) {
        const Parsed entry = Parse(m_lines[i]);
        if (entry.kind == Parsed::Entry && EqualsNoCase(entry.name, key)) {
            m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(i));
            --end;
            changed = true;
        } else {
            ++i;
        }
    }
    return changed;
}

bool IniDocument::DeleteSection(std::string_view section)
{
    bool changed = false;
    size_t from = 0;
    while (const auto range = FindSection(section, from)) {
        m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(range->header),
                      m_lines.begin() + static_cast<std::ptrdiff_t>(range->end));
        from = range->header;
        changed = true;
    }
    return changed;
}

std::string IniDocument::Text() const
{
    std::string text;
    for (const std::string& line : m_lines)
        text.append(line).append("\r\n");
    return text;
}

}  // namespace plat
