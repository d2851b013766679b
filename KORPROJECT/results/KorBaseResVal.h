#pragma once

#include "VASKO32/result/VkBaseResultValue.h"

#include <cstdint>

// Base of the program's result-value classes: they are made by name for an id
// and answer from the id alone.
class KorBaseResVal : public VkBaseResultValue {
    ZEB_DECLARE_CLASS(KorBaseResVal)
public:
    KorBaseResVal() = default;  // the registry sets the id
    explicit KorBaseResVal(uint32_t id) : VkBaseResultValue(id) {}

    // The measurement type in the upper 16 bits.
    int GetType() const { return static_cast<int>(ID() >> 16); }
    // Event and threshold values have the cyclic type plus 1000.
    bool IsEvent() const { return GetType() >= 1000; }

protected:
    int Idx() const { return static_cast<int>(ID() & 0xFF); }
    // The type without the event offset.
    int CyclicType() const { return IsEvent() ? GetType() - 1000 : GetType(); }
    // The text with "_EVENT" behind it for an event value.
    std::string WithEventSuffix(const std::string& text) const;
};
