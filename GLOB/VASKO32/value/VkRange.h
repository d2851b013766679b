#pragma once

#include "PLATFORM/Export.h"
#include "PLATFORM/archive/Object.h"

// The lower and upper bound of a value. Nothing keeps min <= max; SetOrdered
// restores that order on request.
class ZEB_EXPORT VkRange : public CObject {
    ZEB_DECLARE_CLASS(VkRange)
public:
    VkRange() = default;
    VkRange(double min, double max) : m_min(min), m_max(max) {}
    VkRange(const VkRange&) = default;
    VkRange& operator=(const VkRange&) = default;

    double Min() const { return m_min; }
    double Max() const { return m_max; }
    void SetMin(double min) { m_min = min; }
    void SetMax(double max) { m_max = max; }

    double Delta() const { return m_max - m_min; }
    double GetAbsMax() const;

    // Bound with bound, stored in this range; the displays sum ranges with them.
    VkRange operator*(const VkRange& other);
    VkRange operator+(const VkRange& other);
    VkRange operator-(const VkRange& other);

    // Each bound with the number, in a new range.
    VkRange operator*(double number) const;
    VkRange operator/(double number) const;
    VkRange operator+(double number) const;
    VkRange operator-(double number) const;

    bool operator==(const VkRange& other) const;
    bool operator!=(const VkRange& other) const { return !(*this == other); }

    // Both bounds rounded half away from zero; a bound nearer zero than the
    // double epsilon becomes 0.
    VkRange Round() const;
    // Swaps the bounds when min > max; returns a copy of the result.
    VkRange SetOrdered();

    // min, then max, as 8-byte doubles.
    void Serialize(CArchive& ar) override;

private:
    double m_min = 0.0;
    double m_max = 0.0;
};
