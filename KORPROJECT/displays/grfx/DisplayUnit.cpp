/*
 * Rescales a range, by way of SI values, to a unit that keeps its limits small enough.
 */
#include "KORPROJECT/displays/grfx/DisplayUnit.h"

#include "VASKO32/quantity/RbQuantity.h"
#include "VASKO32/value/VkRange.h"

#include <cmath>

bool ChooseDisplayUnit(VkRange& range, RbUnit*& unit, RbQuantity* quantity, double limit)
{
    if (!unit || !quantity) return false;
    const double minSi = unit->ToSi(range.Min());
    const double maxSi = unit->ToSi(range.Max());
    RbUnit* kept = nullptr;
    VkRange candidate;
    // With units V and kV and limit 9999, 0 to 20000 V is too large, so kV is taken with 0 to 20.
    // If none fits, the last one tried stays.
    for (RbUnit* u = quantity->GetFirstUnit(); u; u = quantity->GetNextUnit()) {
        kept = u;
        candidate = VkRange(u->FromSi(minSi), u->FromSi(maxSi));
        if (std::fabs(candidate.Min()) <= limit && std::fabs(candidate.Max()) <= limit) break;
    }
    if (!kept) return false;
    range = candidate;
    unit = kept;
    return true;
}
