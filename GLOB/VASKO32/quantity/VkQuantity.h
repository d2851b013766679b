#pragma once

#include "PLATFORM/Export.h"
#include "VASKO32/quantity/RbQuantity.h"

#include <cstdint>

// A quantity with the id of its record and a power-factor flag. It reports
// RbQuantity's run-time class and is stored as one.
class ZEB_EXPORT VkQuantity : public RbQuantity {
public:
    VkQuantity(int32_t resourceId, int32_t powerFactor);
    VkQuantity() = default;  // no names, no units, id 0, flag 0

    int32_t GetResID() const { return m_resourceId; }
    int32_t IsPowerFactor() const { return m_powerFactor; }
    void SetPowerFactor(int32_t powerFactor) { m_powerFactor = powerFactor; }

    // The n-th unit counting from 0, null past the end; moves the iteration.
    RbUnit* GetUnit(uint32_t n);

private:
    int32_t m_resourceId = 0;
    int32_t m_powerFactor = 0;
};
