#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

// The program's version record, as a version resource in the program file
// carried it: the fixed product version, the translation list and one block
// of texts per translation, compiled into the program.
namespace korproject {

struct VersionTranslation {
    uint16_t language;
    uint16_t codePage;
};

struct VersionRecord {
    uint32_t productVersionMS = 0;  // major in the high word, minor in the low
    uint32_t productVersionLS = 0;  // third field in the high word
    std::vector<VersionTranslation> translations;
    // Texts in Windows-1252 by block name ("%04x%04x" of language and code
    // page) and value name ("CompanyName", ...).
    std::map<std::string, std::map<std::string, std::string>> blocks;
};

// The record of this program; its product version is the build's version.
const VersionRecord& ProgramVersionRecord();

// "V %d.%02d.%02d" of the product version; empty without a record.
std::string VersionText(const VersionRecord* record);

// The name of a translation's block, "%04x%04x".
std::string BlockName(const VersionTranslation& translation);

// A text of a block; none when the block or the value is missing.
std::optional<std::string> QueryVersionText(const VersionRecord& record, const std::string& block,
                                            const std::string& name);

// The program's version text and its version packed into one word, major <<
// 24 | minor << 16 | third field (the software-state request reports it).
std::string GetVersionStrings();
uint32_t GetFileVersionWord();

}  // namespace korproject
