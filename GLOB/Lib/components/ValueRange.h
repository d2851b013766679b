#pragma once

#include "PLATFORM/Export.h"

#include <cfloat>
#include <optional>
#include <string>

namespace korqdev {

// The values a setting may take, both bounds included: what its settings
// page would accept. A file can hold anything; only these are taken.
struct ValueRange {
    double min;
    double max;
    bool whole = false;  // integers only
};

// Smallest value of a setting that must be above 0.
inline constexpr double kAboveZero = DBL_MIN;

inline constexpr ValueRange Whole(double min, double max) { return {min, max, true}; }
inline constexpr ValueRange kFlag = Whole(0, 1);
// Any 16-bit number, for a value a table or a test decides on afterwards.
inline constexpr ValueRange kWord = Whole(0, 65535);
// A value no page bounds: any finite one.
inline constexpr ValueRange kFinite{-DBL_MAX, DBL_MAX};

// The text as one number (blanks around it allowed), when it is finite and
// inside the range; otherwise nothing, and one log line names key and text.
ZEB_EXPORT std::optional<double> CheckedValue(const std::string& key, const std::string& text, ValueRange range);

}  // namespace korqdev
