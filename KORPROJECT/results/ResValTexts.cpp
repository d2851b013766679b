/*
 * Words the numbers, phases and statistics labels that the result-value classes build their texts
 * from.
 */
#include "KORPROJECT/results/ResValTexts.h"

#include "KORPROJECT/results/ResultStrings.h"
#include "VASKO32/num/CNumString.h"

namespace results {

std::string Number(int n)
{
    return CNumString(static_cast<int32_t>(n), false);
}

std::string Phase(int n)
{
    return "L" + Number(n);
}

std::string Statistics(int group)
{
    switch (group) {
    case 1: return LoadString(kStrMin);
    case 2: return LoadString(kStrMax);
    default: return {};
    }
}

std::string PowerComponent(int idx)
{
    // The total is last in each four: index 10 gives 3, "L3", and index 11 gives 0, the total.
    const int k = (idx + 1) % 4;
    return k == 0 ? LoadString(kStrTotal) : Phase(k);
}

}  // namespace results
