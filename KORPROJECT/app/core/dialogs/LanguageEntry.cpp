/*
 * Splits a language entry into code and name, and packs a code into an integer and back.
 */
#include "KORPROJECT/app/core/dialogs/LanguageEntry.h"

#include <cstdio>

namespace korproject {
namespace {

constexpr size_t kCodeLength = 2;

}  // namespace

LanguageEntry ParseLanguageEntry(const std::string& entry)
{
    const size_t comma = entry.find(',');
    return {entry.substr(0, kCodeLength), comma == std::string::npos ? entry : entry.substr(comma + 1)};
}

uint32_t PackLanguageCode(const std::string& code)
{
    // The first character goes into the lowest byte: "de" becomes 0x6564.
    uint32_t packed = 0;
    for (size_t i = 0; i < code.size() && i < kCodeLength; ++i)
        packed |= uint32_t(static_cast<unsigned char>(code[i])) << (8 * i);
    return packed;
}

std::string UnpackLanguageCode(uint32_t packed)
{
    std::string code;
    // Reading starts at the low byte and stops at the first zero byte, so 0 gives an empty code.
    for (; packed & 0xFF; packed >>= 8) code += char(packed & 0xFF);
    return code;
}

std::string LanguageEntryKey(int32_t number)
{
    char key[32];
    std::snprintf(key, sizeof key, "Language%d", number);
    return key;
}

}  // namespace korproject
