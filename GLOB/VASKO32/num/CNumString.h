#pragma once

#include "PLATFORM/Export.h"

#include <cstdint>
#include <string>

// Formatting choices of CNumString; a null pointer stands for {-1, false}.
struct _CNumStringFlags {
    int decimals = -1;  // -1: as many as the number needs; else exactly this many
    bool groupThousands = false;
};

// Numbers as display text: at most 14 significant digits, never an exponent,
// trailing zeros dropped; the system's separators or "." and ",". Numbers are
// never read or written through the C library's locale.
class ZEB_EXPORT CNumString : public std::string {
public:
    CNumString() = default;
    CNumString(const std::string& text) : std::string(text) {}
    CNumString(double value, bool systemSeparators, _CNumStringFlags* flags = nullptr);
    CNumString(float value, bool systemSeparators, _CNumStringFlags* flags = nullptr);
    CNumString(int32_t value, bool systemSeparators);  // decimal, no separators

    // 1 when the text is a plain decimal number (blanks before it, a sign, digits
    // with at most one "." or ",") within float's range, storing it through `out`
    // when not null; else 0, and `*out` stays.
    int CvtToFloat(float* out) const;

    operator int32_t() const;  // atoi of the text
};

namespace vasko32 {

// The separators CNumString uses for "system separators"; read from the
// environment by InitVasko32DLL, "." and "," before that. A thousands
// separator that is empty or equals the decimal one is replaced
// (plat::UsableSeparators).
ZEB_EXPORT void SetSystemSeparators(const std::string& decimal, const std::string& thousands);

}  // namespace vasko32
