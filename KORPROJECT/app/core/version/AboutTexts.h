#pragma once

#include "KORPROJECT/app/core/version/VersionRecord.h"

#include <cstdint>
#include <optional>
#include <string>

namespace korproject {

// What the About box shows of a version record.
struct AboutTexts {
    std::string company;
    std::string copyright;
    std::string fileDescription;
    std::string productName;
    std::string version;
};

// The version-resource language of a user-interface language key ("GR", "UK",
// "FR", "ES"); none for any other key.
std::optional<uint16_t> VersionLanguageOf(const std::string& languageKey);

// The texts of the block of the wanted language, else of the first
// translation; everything empty without a record, only the version without a
// translation list.
AboutTexts ReadAboutTexts(const VersionRecord* record, const std::string& languageKey);

}  // namespace korproject
