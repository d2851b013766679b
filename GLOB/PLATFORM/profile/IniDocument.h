#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace plat {

// The lines of one INI file in memory, with the lookups and edits the profile
// functions need. Lines that are not touched by an edit keep their bytes;
// text is Windows-1252 and names match without regard to ASCII case.
// Sections and keys are indexed when the file is read and as it is edited, so
// a lookup is a hash probe, not a scan of the lines.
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
    // Names as written (trimmed), found without regard to ASCII case and
    // without a copy of the name asked for.
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const;
    };
    struct NameEqual {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const;
    };
    using NameIndex = std::unordered_map<std::string, size_t, NameHash, NameEqual>;

    // A header line and the lines up to the next header; the first one holds
    // the lines before any header and has no header.
    struct Section {
        std::string header;
        std::vector<std::string> lines;
        // Key name -> index in `lines` of its first entry.
        NameIndex keys;

        void IndexKeys();
    };

    const Section* FindSection(std::string_view section) const;
    Section* FindSection(std::string_view section);
    void IndexSections();

    std::vector<Section> m_sections;
    // Section name -> index in m_sections of its first occurrence.
    NameIndex m_index;
};

}  // namespace plat
