#pragma once

#include "PLATFORM/Export.h"

#include <optional>
#include <string>

// Numbers the user types into the pages and dialogs.
namespace korqdev {

struct TypedNumber {
    float check;   // for the range checks, as the recorder compares
    double value;  // what is kept: "1,5" is 1.5, "230.1" stays 230.1
};

// A plain decimal number with "." or "," (CNumString::CvtToFloat); the value
// is read once from the same text, so nothing typed is lost or cut at a comma.
ZEB_EXPORT std::optional<TypedNumber> ParseTyped(const std::string& text);

// String 18946 with the bounds ("%6.3f", C locale) and the unit.
ZEB_EXPORT std::string RangeMessage(double minimum, double maximum, const std::string& unit);

}  // namespace korqdev
