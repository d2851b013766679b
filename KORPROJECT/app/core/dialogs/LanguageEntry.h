#pragma once

#include <cstdint>
#include <string>

namespace korproject {

// One offered language of the profile: "code,display name".
struct LanguageEntry {
    std::string code;  // the first two characters of the entry (fewer when it is shorter)
    std::string name;  // after the first comma; the whole entry without a comma
};

LanguageEntry ParseLanguageEntry(const std::string& entry);

// The profile key of the numbered entry: "Language1", "Language2" ...
std::string LanguageEntryKey(int32_t number);

// A code of up to two characters as a list item's 32-bit value and back.
uint32_t PackLanguageCode(const std::string& code);
std::string UnpackLanguageCode(uint32_t packed);

}  // namespace korproject
