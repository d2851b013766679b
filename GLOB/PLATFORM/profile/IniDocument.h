#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// The lines of one INI file in memory, with the lookups and edits the profile
// functions need. Lines that are not touched by an edit keep their bytes;
// text is Windows-1252 and names match without regard to ASCII case.
class IniDocument {
public:
    // Splits at LF, CR LF or a CR alone.
    explicit IniDocument(std::string_view bytes);

    // The value of the first matching key in the first matching section,
    // trimmed of blanks and tabs, with one pair of enclosing quotes removed.
    std::optional<std::string> Find(std::string_view section, std::string_view key) const;
    // Section names in file order, each once, as written.
    std::vector<std::string> SectionNames() const;
    // Key names of the first matching section in file order, each once, as written.
    std::vector<std::string> KeyNames(std::string_view section) const;

    // Replaces the first matching key of the first matching section, keeping the
    // key's spelling; a new key goes after the last line of its section, a new
    // section to the end of the file.
    void Set(std::string_view section, std::string_view key, std::string_view value);
    // Remove every occurrence of the key in the first matching section, or every
    // matching section with its lines. They report whether anything changed.
    bool DeleteKey(std::string_view section, std::string_view key);
    bool DeleteSection(std::string_view section);

    // The whole file with CR LF line ends.
    std::string Text() const;

private:
    struct Range {
        size_t header;  // index of the "[...]" line
        size_t end;     // index past the section's last line
    };
    std::optional<Range> FindSection(std::string_view section, size_t from = 0) const;

    std::vector<std::string> m_lines;
};

}  // namespace plat
