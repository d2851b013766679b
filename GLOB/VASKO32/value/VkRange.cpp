/*
 * Does arithmetic on a pair of bounds, treating each bound on its own. Operators taking a range
 * change the left operand and return a copy of it; those taking a number leave it as it is.
 */
#include "VASKO32/value/VkRange.h"

#include "PLATFORM/archive/Archive.h"

#include <cmath>
#include <utility>

ZEB_IMPLEMENT_SERIAL(VkRange, CObject, 1)

namespace {

constexpr double kNearZero = 2.220446e-16;

double RoundBound(double bound)
{
    if (std::fabs(bound) < kNearZero)
        return 0.0;
    // Works on the magnitude and puts the sign back: -2.5 gives floor(3.0) and so -3, while 2.4
    // gives floor(2.9) and so 2.
    return std::copysign(std::floor(std::fabs(bound) + 0.5), bound);
}

}  // namespace

double VkRange::GetAbsMax() const
{
    return std::fabs(m_min) >= std::fabs(m_max) ? std::fabs(m_min) : std::fabs(m_max);
}

VkRange VkRange::operator*(const VkRange& other)
{
    m_min *= other.m_min;
    m_max *= other.m_max;
    return *this;
}

// The result is a copy, so in a + b + c only b is stored in a.
VkRange VkRange::operator+(const VkRange& other)
{
    m_min += other.m_min;
    m_max += other.m_max;
    return *this;
}

VkRange VkRange::operator-(const VkRange& other)
{
    m_min -= other.m_min;
    m_max -= other.m_max;
    return *this;
}

VkRange VkRange::operator*(double number) const
{
    // A negative factor reverses the order: 1 to 3 times -2 gives -2 and -6, with min above max.
    return VkRange(m_min * number, m_max * number);
}

VkRange VkRange::operator/(double number) const
{
    return VkRange(m_min / number, m_max / number);
}

VkRange VkRange::operator+(double number) const
{
    return VkRange(m_min + number, m_max + number);
}

VkRange VkRange::operator-(double number) const
{
    return VkRange(m_min - number, m_max - number);
}

bool VkRange::operator==(const VkRange& other) const
{
    return m_min == other.m_min && m_max == other.m_max;
}

VkRange VkRange::Round() const
{
    return VkRange(RoundBound(m_min), RoundBound(m_max));
}

VkRange VkRange::SetOrdered()
{
    if (m_min > m_max)
        std::swap(m_min, m_max);
    return *this;
}

void VkRange::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
    // Reading must keep the order of writing, or the bounds change places.
    if (ar.IsStoring())
        ar << m_min << m_max;
    else
        ar >> m_min >> m_max;
}
