/*
 * Hands the base class the id cut to 16 bits, and finds a unit by number by restarting the base's
 * iteration.
 */
#include "VASKO32/quantity/VkQuantity.h"

VkQuantity::VkQuantity(int32_t resourceId, int32_t powerFactor)
    : RbQuantity(static_cast<uint16_t>(resourceId)), m_resourceId(resourceId),
      m_powerFactor(powerFactor)
{
}

RbUnit* VkQuantity::GetUnit(uint32_t n)
{
    RbUnit* unit = GetFirstUnit();
    for (uint32_t i = 0; unit && i < n; ++i)
        unit = GetNextUnit();
    return unit;
}
