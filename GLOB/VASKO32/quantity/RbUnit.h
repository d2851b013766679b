#pragma once

#include "PLATFORM/Export.h"
#include "PLATFORM/archive/Object.h"

#include <string>

// A unit of a quantity: x in the quantity's base unit is x * factor + offset
// in this unit.
class ZEB_EXPORT RbUnit : public CObject {
    ZEB_DECLARE_CLASS(RbUnit)
public:
    RbUnit(const char* longName, const char* shortName, double factor, double offset);

    const std::string& GetLongName() const { return m_longName; }
    const std::string& GetShortName() const { return m_shortName; }
    double GetFactor() const { return m_factor; }
    double GetOffset() const { return m_offset; }

    double FromSi(double x) const { return x * m_factor + m_offset; }
    double ToSi(double x) const { return (x - m_offset) / m_factor; }

    // Short name, long name, factor, offset.
    void Serialize(CArchive& ar) override;

protected:
    RbUnit() = default;  // read from an archive

private:
    std::string m_shortName;
    std::string m_longName;
    double m_factor = 1.0;
    double m_offset = 0.0;
};
