/*
 * Builds the version record from the build's version constants and derives the other forms of the
 * version from it. ProgramVersionRecord creates the record once, and the display text and the
 * packed word both read that same object. Texts are found in two steps, first the block by its
 * name and then the value in the block, so writers and readers must both form block names with
 * BlockName.
 */
#include "KORPROJECT/app/core/version/VersionRecord.h"

#include <cstdio>

namespace korproject {
namespace {

constexpr uint16_t kGerman = 0x0407;
constexpr uint16_t kEnglishUk = 0x0809;
constexpr uint16_t kWindows1252 = 1252;

uint32_t Words(uint32_t high, uint32_t low)
{
    // The masks keep each half in its own 16 bits: Words(3, 4) gives 0x00030004.
    return (high & 0xFFFF) << 16 | (low & 0xFFFF);
}

uint32_t Major(const VersionRecord& record) { return record.productVersionMS >> 16; }
uint32_t Minor(const VersionRecord& record) { return record.productVersionMS & 0xFFFF; }
uint32_t Third(const VersionRecord& record) { return record.productVersionLS >> 16; }

VersionRecord MakeProgramRecord()
{
    VersionRecord record;
    record.productVersionMS = Words(ZEB_VERSION_MAJOR, ZEB_VERSION_MINOR);
    record.productVersionLS = Words(ZEB_VERSION_PATCH, 0);
    record.translations = {{kGerman, kWindows1252}, {kEnglishUk, kWindows1252}};
    const std::string copyright = "Copyright \xA9 2026 Veltrax";
    // The key for language 0x0407 and code page 1252 is "040704e4".
    record.blocks[BlockName(record.translations[0])] = {
        {"CompanyName", "Veltrax"},
        {"FileDescription", "TALMIR Q Manager: Projektverwaltung der Messger\xE4te"},
        {"LegalCopyright", copyright},
        {"ProductName", "TALMIR Q Manager"}};
    record.blocks[BlockName(record.translations[1])] = {
        {"CompanyName", "Veltrax"},
        {"FileDescription", "TALMIR Q Manager: project manager of the recorders"},
        {"LegalCopyright", copyright},
        {"ProductName", "TALMIR Q Manager"}};
    return record;
}

}  // namespace

const VersionRecord& ProgramVersionRecord()
{
    // Built on the first call and kept to the end of the program, so callers may hold the
    // reference.
    static const VersionRecord record = MakeProgramRecord();
    return record;
}

std::string VersionText(const VersionRecord* record)
{
    if (!record) return {};
    char text[64];
    // Two digits are a minimum, not a limit: 3, 4 and 12 give "V 3.04.12", and a third field of
    // 123 is shown whole.
    std::snprintf(text, sizeof text, "V %u.%02u.%02u", Major(*record), Minor(*record), Third(*record));
    return text;
}

std::string BlockName(const VersionTranslation& translation)
{
    char text[16];
    // The hex digits are lower case, and the map compares names exactly, so "040704E4" would not
    // be found.
    std::snprintf(text, sizeof text, "%04x%04x", unsigned(translation.language), unsigned(translation.codePage));
    return text;
}

std::optional<std::string> QueryVersionText(const VersionRecord& record, const std::string& block,
                                            const std::string& name)
{
    const auto texts = record.blocks.find(block);
    if (texts == record.blocks.end()) return std::nullopt;
    const auto text = texts->second.find(name);
    if (text == texts->second.end()) return std::nullopt;
    return text->second;
}

std::string GetVersionStrings()
{
    return VersionText(&ProgramVersionRecord());
}

uint32_t GetFileVersionWord()
{
    const VersionRecord& record = ProgramVersionRecord();
    // Fields 3, 4 and 12 give 0x0304000C. Major and minor have eight bits each here, the third
    // field sixteen.
    return Major(record) << 24 | Minor(record) << 16 | Third(record);
}

}  // namespace korproject
