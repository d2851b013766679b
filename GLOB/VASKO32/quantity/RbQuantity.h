#pragma once

#include "PLATFORM/Export.h"
#include "PLATFORM/archive/Object.h"
#include "VASKO32/quantity/RbUnit.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A physical quantity with its units, built from the quantity and unit records
// of the language resources; the first unit is the base unit. The quantity
// owns its units; the current unit is one of them (the one shown).
class ZEB_EXPORT RbQuantity : public CObject {
    ZEB_DECLARE_CLASS(RbQuantity)
public:
    // Without its record the quantity has no names and no units; a missing unit
    // record ends the unit list there. The current unit is the base unit of a
    // complete list, else null.
    explicit RbQuantity(uint16_t resourceId);
    RbQuantity(const RbQuantity&) = delete;
    RbQuantity& operator=(const RbQuantity&) = delete;

    const std::string& GetLongName() const { return m_longName; }
    const std::string& GetShortName() const { return m_shortName; }

    RbUnit* GetSiUnit() const;
    // One iteration at a time per quantity: the position is kept in the object.
    RbUnit* GetFirstUnit();
    RbUnit* GetNextUnit();

    RbUnit* GetCurrentUnit() const { return m_currentUnit; }
    void SetCurrentUnit(RbUnit* unit) { m_currentUnit = unit; }

    // Long name, short name, the current unit as an object, then the unit list;
    // the current unit is stored once and referred to from the list. Loading
    // replaces names and units; a current unit that is not one of the list's,
    // a unit listed twice or a unit read before (another object's) throws
    // CArchiveException.
    void Serialize(CArchive& ar) override;

protected:
    RbQuantity() = default;  // empty; also read from an archive

private:
    std::string m_longName;
    std::string m_shortName;
    std::vector<std::unique_ptr<RbUnit>> m_units;
    RbUnit* m_currentUnit = nullptr;
    size_t m_position = 0;  // next unit of the iteration
};
