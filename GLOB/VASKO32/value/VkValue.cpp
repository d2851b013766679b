/*
 * Pairs a float with a timestamp and adds to it in place. The addition operators return the object
 * itself, so in a + b + c both b and c end up in a.
 */
#include "VASKO32/value/VkValue.h"

VkValue::VkValue() : m_timestamp(0, 0)
{
}

VkValue::VkValue(float value, const VkTime& timestamp) : m_value(value), m_timestamp(timestamp)
{
}

VkValue::VkValue(float value) : m_value(value)
{
}

float VkValue::operator=(float value)
{
    m_value = value;
    return m_value;
}

VkValue& VkValue::operator=(const VkTime& timestamp)
{
    m_timestamp = timestamp;
    return *this;
}

VkValue& VkValue::operator+(float value)
{
    m_value += value;
    return *this;
}

VkValue& VkValue::operator+(const VkValue& other)
{
    m_value += other.m_value;
    m_timestamp += other.m_timestamp;
    return *this;
}
