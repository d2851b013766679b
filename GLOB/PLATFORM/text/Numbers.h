#pragma once

#include "PLATFORM/Export.h"

#include <cstdint>
#include <string>

// Number conversions that never depend on the process's locale. Stored formats
// and user-typed numbers use the C locale's "." even when Qt has switched the C
// library to a German LC_NUMERIC, under which the library's own atof("1.5") is 1.
namespace plat {

// atoi/atol: leading white space, optional sign, the longest run of digits; 0 when
// there is none. Values beyond int32_t saturate.
ZEB_EXPORT int32_t AtoI(const char* text);
inline int32_t AtoL(const char* text) { return AtoI(text); }

// strtoul, base 10: as AtoI, a "-" negates modulo 2^32; a magnitude beyond
// uint32_t saturates to 4294967295.
ZEB_EXPORT uint32_t StrToUL(const char* text);

// atof and sscanf "%lg": the longest valid prefix of a C-locale floating-point
// text, 0 when there is none.
ZEB_EXPORT double AtoF(const char* text);

// _ecvt: the value correctly rounded to `count` significant digits.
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

}  // namespace plat
