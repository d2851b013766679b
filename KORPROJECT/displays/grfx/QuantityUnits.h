#pragma once

#include <string>

class RbUnit;
class RbQuantity;

// The first unit of the quantity whose short name is exactly that, else the
// quantity's current unit; null without a quantity.
RbUnit* UnitByShortName(RbQuantity* quantity, const std::string& shortName);
