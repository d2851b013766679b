#pragma once

#include "PLATFORM/Export.h"

#include <cstdint>
#include <string>
#include <string_view>

// Number conversions that never depend on the process's locale. Stored formats
// and user-typed numbers use the C locale's "." even when Qt has switched the C
// library to a German LC_NUMERIC, under which the library's own atof("1.5") is 1.
namespace plat {

// What becomes of digits beyond int32_t's range.
enum class IntOverflow {
    Saturate,  // INT32_MIN or INT32_MAX
    Wrap,      // the digits modulo 2^32, so an unsigned value reads back as the same bits
};

// atoi: leading white space, optional sign, the longest run of digits; 0 when
// there is none.
ZEB_EXPORT int32_t ParseInt(std::string_view text, IntOverflow overflow);

// atoi/atol: ParseInt that saturates; a null text gives 0.
ZEB_EXPORT int32_t AtoI(const char* text);
inline int32_t AtoL(const char* text) { return AtoI(text); }

// strtoul, base 10: as AtoI, a "-" negates modulo 2^32; a magnitude beyond
// uint32_t saturates to 4294967295.
ZEB_EXPORT uint32_t StrToUL(const char* text);

// atof and sscanf "%lg": the longest valid prefix of a C-locale floating-point
// text, 0 when there is none.
ZEB_EXPORT double AtoF(const char* text);

// A double narrowed to float as the hardware rounds it, without the undefined
// behaviour of a cast beyond float's range: from half a unit past the largest
// float on, the result is infinite.
ZEB_EXPORT float NarrowToFloat(double value);

// The original run-time's rounding, in Ecvt, Gcvt and FixedText: the exact value
// rounded half up to 17 significant digits, that digit string then rounded to the
// wanted length by its next digit (5 or more rounds up). So ties go away from
// zero, and float 1234.125 with 6 digits is 1234.13 where glibc writes 1234.12.

// _ecvt: `count` significant digits; beyond the 17th they are "0".
struct EcvtDigits {
    std::string digits;      // exactly `count` digits, no point
    int decimalPoint = 0;    // position of the point relative to the digits
    bool negative = false;
};
ZEB_EXPORT EcvtDigits Ecvt(double value, int count);

// _gcvt as the original run-time wrote it: `count` significant digits, fixed form
// unless the exponent is below -1 or above count-1, a kept trailing point ("50."),
// three-digit exponents ("5.e-002"). Not glibc's gcvt nor "%g".
ZEB_EXPORT std::string Gcvt(double value, int count);

// printf "%.<decimals>f" as the original run-time wrote it: "-" for a negative
// value (even when it shows as zero), at least one integer digit, a point only
// with decimals > 0. At most kMaxFixedDecimals places.
inline constexpr int kMaxFixedDecimals = 340;
ZEB_EXPORT std::string FixedText(double value, int decimals);

}  // namespace plat
