/*
 * Turns a module's language file into lookup tables. ReadLanguageTable loads the file as raw
 * bytes, hands them to IniDocument and runs ReadSection over the strings and the data section,
 * each with its own value parser. An entry that fails is listed by section and key while the rest
 * still load. Images are not read here, so that table stays empty.
 */
#include "PLATFORM/resources/LanguageTableFile.h"

#include "PLATFORM/profile/IniDocument.h"

#include <charconv>
#include <fstream>
#include <sstream>

namespace plat {
namespace {

constexpr const char* kStringsSection = "Strings";
constexpr const char* kDataSection = "Data";

// The whole key must be a decimal number that fits 32 bits: 12 parses, while 12a, -1 and
// 4294967296 give nothing.
std::optional<uint32_t> ParseId(std::string_view key)
{
    uint32_t id = 0;
    const auto result = std::from_chars(key.data(), key.data() + key.size(), id);
    if (key.empty() || result.ec != std::errc() || result.ptr != key.data() + key.size())
        return std::nullopt;
    return id;
}

// A backslash before any other character, or at the very end, is kept as it stands.
std::string Unescape(std::string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            const char next = text[i + 1];
            if (next == 'n' || next == 't' || next == '\\') {
                out += next == 'n' ? '\n' : next == 't' ? '\t' : '\\';
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Pairs of hex digits, blanks allowed between the pairs.
std::optional<ResourceBytes> ParseHexBytes(std::string_view text)
{
    ResourceBytes bytes;
    for (size_t i = 0; i < text.size();) {
        if (text[i] == ' ' || text[i] == '\t') {
            ++i;
            continue;
        }
        // The digits of a pair must touch: "1F a0" gives the bytes 31 and 160, while "1 F" or a
        // lone last digit refuses the whole record. Empty text is a valid record of no bytes.
        if (i + 1 >= text.size() || HexDigit(text[i]) < 0 || HexDigit(text[i + 1]) < 0)
            return std::nullopt;
        bytes.push_back(static_cast<uint8_t>(HexDigit(text[i]) * 16 + HexDigit(text[i + 1])));
        i += 2;
    }
    return bytes;
}

template <typename Value, typename Parse>
void ReadSection(const IniDocument& ini, const char* section, std::map<uint32_t, Value>& table,
                 std::vector<std::string>& rejected, Parse parse)
{
    for (const std::string& key : ini.KeyNames(section)) {
        const std::optional<uint32_t> id = ParseId(key);
        // A bad id skips the parser. The result of Find is used unchecked because the key comes
        // from KeyNames.
        const std::optional<Value> value = id ? parse(*ini.Find(section, key)) : std::nullopt;
        if (!value) {
            rejected.push_back("[" + std::string(section) + "] " + key);
            continue;
        }
        // emplace keeps the first entry when two keys give the same id, as 7 and 007 do.
        table.emplace(*id, *value);
    }
}

}  // namespace

std::string LanguageTablePath(const std::string& folder, const std::string& module,
                              const std::string& suffix)
{
    return (folder.empty() ? std::string(".") : folder) + "/" + module + suffix + ".lng";
}

std::optional<LanguageTableFile> ReadLanguageTable(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad())
        return std::nullopt;
    const IniDocument ini(bytes.str());

    LanguageTableFile file;
    ReadSection(ini, kStringsSection, file.tables.strings, file.rejectedKeys,
                [](const std::string& text) { return std::optional<std::string>(Unescape(text)); });
    ReadSection(ini, kDataSection, file.tables.data, file.rejectedKeys, ParseHexBytes);
    return file;
}

}  // namespace plat
