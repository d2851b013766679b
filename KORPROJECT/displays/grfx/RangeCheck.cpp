/*
 * Judges a shown range by the limits of its type code and words the refusal. CheckShownRange runs
 * its tests from special to general and returns the first failure, so a harmonics code gets its
 * own lower limit in the message; RangeMessage then loads the text and fills in the limits.
 */
#include "KORPROJECT/displays/grfx/RangeCheck.h"

#include "KORPROJECT/displays/grfx/DisplayStrings.h"
#include "VASKO32/num/CNumString.h"

#include <cmath>
#include <limits>

namespace {

constexpr double kLargest = 9999.0;
constexpr double kVoltageHarmonicsMin = 0.001;
constexpr double kCurrentHarmonicsMin = 0.0001;
constexpr size_t kMessageMax = 256;

bool Within(uint32_t code, uint32_t first, uint32_t last)
{
    return code >= first && code <= last;
}

bool IsEnergy(uint32_t code)
{
    return Within(code, 440, 442);
}

bool IsPowerFactorCode(uint32_t code)
{
    return code == 406 || code == 1406;
}

RangeVerdict TooLarge(double lower, double upper)
{
    return {grfx::kStrRangeTooLarge, lower, upper};
}

std::string ReplaceFirst(std::string text, const std::string& with)
{
    const size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, with);
    return text;
}

}  // namespace

RangeVerdict CheckShownRange(uint32_t code, const VkRange& range)
{
    const double min = range.Min();
    const double max = range.Max();
    // Code 500 with 0 to 100 is refused, as 0 lies below 0.001. The negated comparison also
    // refuses a NaN limit.
    if (Within(code, 500, 502) && !(min >= kVoltageHarmonicsMin && max <= kLargest))
        return TooLarge(kVoltageHarmonicsMin, kLargest);
    if (Within(code, 510, 512) && !(min >= kCurrentHarmonicsMin && max <= kLargest))
        return TooLarge(kCurrentHarmonicsMin, kLargest);
    if (!IsEnergy(code) && !(min >= -kLargest && max <= kLargest)) return TooLarge(-kLargest, kLargest);
    if (!IsEnergy(code) && !(std::fabs(max - min) >= std::numeric_limits<double>::epsilon()))
        return {grfx::kStrEqualLimits};
    // 0 to 1 and -1 to 1 pass; 0.5 to 1 fails because the lower limit may not exceed 0.
    if (IsPowerFactorCode(code) && !(min >= -1 && min <= 0 && max > 0 && max <= 1)) return {grfx::kStrWrongRange};
    return {};
}

std::string RangeMessage(const RangeVerdict& verdict)
{
    if (verdict.messageId != grfx::kStrRangeTooLarge) return grfx::LoadString(verdict.messageId);
    std::string text = grfx::LoadString(verdict.messageId);
    text = ReplaceFirst(text, CNumString(verdict.lower, false));
    // The lower limit has used up the first %s, so this call fills the second.
    text = ReplaceFirst(text, CNumString(verdict.upper, false));
    return text.substr(0, kMessageMax - 1);
}
