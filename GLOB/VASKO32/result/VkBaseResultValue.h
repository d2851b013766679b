#pragma once

#include "PLATFORM/Export.h"
#include "PLATFORM/archive/Object.h"

#include <cstdint>
#include <string>

class VkQuantity;

// A kind of measured result, known by a 32-bit id. The main program derives
// one class per kind, creatable by name, and registers which ids it serves
// (VkResultValue::Register).
class ZEB_EXPORT VkBaseResultValue : public CObject {
    ZEB_DECLARE_CLASS(VkBaseResultValue)
public:
    VkBaseResultValue() = default;  // for creation by run-time class
    ~VkBaseResultValue() override = default;

    uint32_t ID() const { return m_id; }

    // A new quantity for showing the value, the caller's to delete; null here.
    virtual VkQuantity* MakeQuantity();
    // A characteristic text of the given kind; empty here.
    virtual std::string GetStrChar(int kind);

protected:
    explicit VkBaseResultValue(uint32_t id) : m_id(id) {}

private:
    friend class VkResultValue;  // sets the id of the objects it makes

    uint32_t m_id = 0;
};
