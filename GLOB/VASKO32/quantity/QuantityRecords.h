#pragma once

#include "PLATFORM/resources/LanguageResources.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

// The data records of quantities and units, little-endian with zero-terminated
// Windows-1252 texts:
//   quantity: long name, short name, u16 unit count, that many u16 unit ids
//   unit:     long name, short name, factor as text, offset as text
namespace vasko32 {

struct QuantityRecord {
    std::string longName;
    std::string shortName;
    std::vector<uint16_t> unitIds;
};

struct UnitRecord {
    std::string longName;
    std::string shortName;
    double factor = 1.0;
    double offset = 0.0;
};

// Nothing when the bytes do not hold a whole record.
std::optional<QuantityRecord> ParseQuantityRecord(const plat::ResourceBytes& bytes);
std::optional<UnitRecord> ParseUnitRecord(const plat::ResourceBytes& bytes);

// Whether the bytes hold a whole record of the kind the framework has built in
// under that id (quantity or unit); true for an id it has none under.
bool HasBuiltInLayout(uint32_t id, const plat::ResourceBytes& bytes);

// The framework's 28 quantities (6000-6028) and 61 units (6110-6300).
std::map<uint32_t, plat::ResourceBytes> QuantityRecords();

}  // namespace vasko32
