#pragma once

#include "PLATFORM/Export.h"

#include <cstdint>
#include <string>
#include <vector>

// Trigger thresholds of the event recording as texts.
namespace korqdev {

// The values that are not 0, joined by "," ("10,0,30" gives "10,30").
std::string ThresholdList(const double* values, int32_t count);

// The first numbers of a comma-separated text, at most `count`, into
// values[0...]; the values are cleared first, and a piece that is no finite
// number gives 0 (logged under the key).
void ReadThresholdList(const std::string& key, const std::string& text, double* values, int32_t count);

// A stored display factor of 0 (a key missing from an old file) counts as 1;
// the thresholds are divided by it.
ZEB_EXPORT double UsableUnitFactor(double factor);

// Prints thresholds in their display units: the prefix follows the factor
// (1 none, 1000 "k", 1000000 "M"); another factor keeps the last prefix.
class ThresholdPrefix {
public:
    std::string Text(double value, double factor);

private:
    std::string m_prefix;
};

}  // namespace korqdev
