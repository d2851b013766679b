/*
 * Converts trigger thresholds between number arrays and comma-separated text, and prints single
 * values in display units. Zero means an unused threshold and is left out of the list.
 */
#include "Lib/components/Thresholds.h"

#include "Lib/components/ComponentSupport.h"

namespace korqdev {

std::string ThresholdList(const double* values, int32_t count)
{
    std::string text;
    for (int32_t i = 0; i < count; ++i)
        if (values[i] != 0.0)
            text += (text.empty() ? "" : ",") + NumText(values[i]);
    return text;
}

void ReadThresholdList(const std::string& key, const std::string& text, double* values, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        values[i] = 0.0;
    int32_t i = 0;
    for (const std::string& piece : SplitAtCommas(text)) {
        if (i >= count)
            break;
        // A piece that is not a number still takes up its slot: "10,x,30" gives 10, 0 and 30.
        values[i++] = CheckedValue(key, piece, kFinite).value_or(0.0);
    }
}

double UsableUnitFactor(double factor)
{
    return factor == 0.0 ? 1.0 : factor;
}

std::string ThresholdPrefix::Text(double value, double factor)
{
    if (factor == 1)
        m_prefix.clear();
    else if (factor == 1000)
        m_prefix = "k";
    else if (factor == 1000000)
        m_prefix = "M";
    // For example, 1500 with factor 1000 prints 1.5 followed by "k". The factor must not be 0,
    // which UsableUnitFactor takes care of.
    return NumText(value / factor) + m_prefix;
}

}  // namespace korqdev
