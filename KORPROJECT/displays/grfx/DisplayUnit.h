#pragma once

class RbQuantity;
class RbUnit;
class VkRange;

// Moves range and unit to the first unit of the quantity in which both
// limits are at most `limit` in magnitude, else to its last unit. False,
// with nothing changed, without a unit or a unit list.
bool ChooseDisplayUnit(VkRange& range, RbUnit*& unit, RbQuantity* quantity, double limit);
