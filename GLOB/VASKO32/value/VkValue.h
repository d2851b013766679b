#pragma once

#include "PLATFORM/Export.h"
#include "VASKO32/time/VkTime.h"

// One measured value with its timestamp.
class ZEB_EXPORT VkValue {
public:
    VkValue();  // 0.0 at time 0/0, not the current time
    VkValue(float value, const VkTime& timestamp);
    VkValue(float value);  // stamped with the current time
    VkValue(const VkValue&) = default;

    float GetValue() const { return m_value; }
    const VkTime& GetTimestamp() const { return m_timestamp; }
    void SetValue(float value) { m_value = value; }
    void SetTimestamp(const VkTime& timestamp) { m_timestamp = timestamp; }

    float operator=(float value);
    VkValue& operator=(const VkTime& timestamp);
    VkValue& operator=(const VkValue& other) = default;

    // Both add in place, as the displays' sums rely on: the value, and for a
    // VkValue also its timestamp.
    VkValue& operator+(float value);
    VkValue& operator+(const VkValue& other);

    // By value only; timestamps are ignored.
    int operator>(const VkValue& other) const { return m_value > other.m_value; }
    int operator<(const VkValue& other) const { return m_value < other.m_value; }
    int operator==(const VkValue& other) const { return m_value == other.m_value; }
    int operator>=(const VkValue& other) const { return m_value >= other.m_value; }
    int operator<=(const VkValue& other) const { return m_value <= other.m_value; }

private:
    float m_value = 0.0f;
    VkTime m_timestamp;
};
