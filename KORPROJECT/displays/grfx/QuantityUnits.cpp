/*
 * Finds a unit by name; the walk keeps its position inside the quantity, so nested walks would
 * disturb each other.
 */
#include "KORPROJECT/displays/grfx/QuantityUnits.h"

#include "VASKO32/quantity/RbQuantity.h"

RbUnit* UnitByShortName(RbQuantity* quantity, const std::string& shortName)
{
    if (!quantity) return nullptr;
    for (RbUnit* unit = quantity->GetFirstUnit(); unit; unit = quantity->GetNextUnit())
        if (unit->GetShortName() == shortName) return unit;
    return quantity->GetCurrentUnit();
}
