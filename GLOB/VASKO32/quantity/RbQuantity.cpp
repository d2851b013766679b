/*
 * Builds a quantity from its resource record or from an archive, then hands out its units by an
 * index kept in the object. The unit list owns the units, while the current unit is a plain
 * pointer into that list and must not outlive its entry.
 */
#include "VASKO32/quantity/RbQuantity.h"

#include "PLATFORM/archive/Archive.h"
#include "VASKO32/entry/Resources.h"
#include "VASKO32/quantity/QuantityRecords.h"


ZEB_IMPLEMENT_SERIAL(RbQuantity, CObject, 1)

RbQuantity::RbQuantity(uint16_t resourceId)
{
    const std::optional<plat::ResourceBytes> bytes = vasko32::FindResData(resourceId);
    const std::optional<vasko32::QuantityRecord> record =
        bytes ? vasko32::ParseQuantityRecord(*bytes) : std::nullopt;
    if (!record)
        return;
    m_longName = record->longName;
    m_shortName = record->shortName;
    for (uint16_t unitId : record->unitIds) {
        const std::optional<plat::ResourceBytes> unitBytes = vasko32::FindResData(unitId);
        const std::optional<vasko32::UnitRecord> unit =
            unitBytes ? vasko32::ParseUnitRecord(*unitBytes) : std::nullopt;
        if (!unit)
            return;  // the list ends here and no unit is current
        m_units.push_back(std::make_unique<RbUnit>(unit->longName.c_str(),
                                                   unit->shortName.c_str(), unit->factor,
                                                   unit->offset));
    }
    // Reached only when no listed unit failed to load; an empty list gives null here.
    m_currentUnit = GetSiUnit();
}

RbUnit* RbQuantity::GetSiUnit() const
{
    return m_units.empty() ? nullptr : m_units.front().get();
}

RbUnit* RbQuantity::GetFirstUnit()
{
    m_position = 0;
    return GetNextUnit();
}

RbUnit* RbQuantity::GetNextUnit()
{
    if (m_position >= m_units.size())
        return nullptr;
    // Past the end the position stays put, so further calls give null until GetFirstUnit resets
    // it.
    return m_units[m_position++].get();
}

void RbQuantity::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_longName << m_shortName << m_currentUnit;
        ar.WriteCount(static_cast<uint32_t>(m_units.size()));
        for (const std::unique_ptr<RbUnit>& unit : m_units)
            ar << unit.get();
        return;
    }
    m_units.clear();
    // The old pointer would dangle once the list is cleared. It is set again only at the very end,
    // so a load that throws leaves it null.
    m_currentUnit = nullptr;
    m_position = 0;
    ar >> m_longName >> m_shortName;
    // Every unit is new in the archive: the quantity owns it. Only the list's
    // entry for the current unit refers back to it.
    std::unique_ptr<RbUnit> current(ar.ReadNewObjectOf<RbUnit>());
    RbUnit* const currentUnit = current.get();
    // Lets the list refer back to the current unit just while `current` still holds it; after the
    // release a second mention is refused, which prevents double ownership.
    const CArchive::HeldTest isCurrent = [&](const CObject* unit) {
        return current && unit == currentUnit;
    };
    for (uint32_t n = ar.ReadCount(); n > 0; --n) {
        RbUnit* unit = ar.ReadNewObjectOf<RbUnit>(isCurrent);
        if (!unit)
            throw CArchiveException(CArchiveException::generic, "bad unit list of a quantity");
        // Ownership moves from `current` to the list.
        if (unit == currentUnit)
            current.release();
        m_units.emplace_back(unit);
    }
    // Still held means that the list did not contain it; the unique_ptr deletes it during the
    // throw.
    if (current)
        throw CArchiveException(CArchiveException::generic,
                                "current unit is not one of the quantity's units");
    m_currentUnit = currentUnit;
}
