#include "VASKO32/channel/LinkId.h"

#include "VASKO32/channel/MeasurementId.h"

namespace {

// How a row turns the index into the numbers packed.
enum class Rule : uint8_t {
    PhaseOf3,       // h = base + i mod 3, e = i mod 3, f = i div 3
    Fixed,          // h = base, f = i mod 3
    PhaseOf4,       // h = base + i mod 4, e = i mod 4, f = i div 4
    FirstThree,     // only i < 3: h = base + i mod 3, e = i mod 3
    FromThree,      // i >= 3: as FirstThree
    PhaseOf2,       // h = base + i mod 2
    BaseOnly,       // h = base
    Harmonic,       // h = base, e = type mod 10, f = i div 41, g = i mod 41
};

struct ReMapRow {
    uint16_t type;
    uint16_t base;
    Rule rule;
};

// In the order the rows are tested; the first that fits decides.
constexpr ReMapRow kReMapRows[] = {
    {400, 400, Rule::PhaseOf3},   {401, 405, Rule::PhaseOf3},   {430, 455, Rule::PhaseOf3},
    {402, 410, Rule::Fixed},      {410, 435, Rule::Fixed},      {411, 440, Rule::Fixed},
    {403, 415, Rule::PhaseOf4},   {404, 420, Rule::PhaseOf4},   {405, 425, Rule::PhaseOf4},
    {406, 430, Rule::PhaseOf4},   {420, 445, Rule::FirstThree}, {420, 450, Rule::FromThree},
    {440, 460, Rule::PhaseOf2},   {441, 465, Rule::PhaseOf2},   {442, 470, Rule::BaseOnly},
    {500, 500, Rule::Harmonic},   {501, 500, Rule::Harmonic},   {502, 500, Rule::Harmonic},
    {510, 510, Rule::Harmonic},   {511, 510, Rule::Harmonic},   {512, 510, Rule::Harmonic},
};

struct Packing {
    uint32_t h = 0;
    uint8_t e = 0;  // e and f are bytes: a larger f runs into e's bits
    uint8_t f = 0;
    uint32_t g = 0;
};

bool Applies(const ReMapRow& row, uint32_t type, uint32_t index)
{
    if (row.type != type)
        return false;
    if (row.rule == Rule::FirstThree)
        return index < 3;
    if (row.rule == Rule::FromThree)
        return index >= 3;
    return true;
}

Packing Pack(const ReMapRow& row, uint32_t type, uint32_t index)
{
    Packing p;
    switch (row.rule) {
    case Rule::PhaseOf3:
        p.h = row.base + index % 3;
        p.e = static_cast<uint8_t>(index % 3);
        p.f = static_cast<uint8_t>(index / 3);
        break;
    case Rule::Fixed:
        p.h = row.base;
        p.f = static_cast<uint8_t>(index % 3);
        break;
    case Rule::PhaseOf4:
        p.h = row.base + index % 4;
        p.e = static_cast<uint8_t>(index % 4);
        p.f = static_cast<uint8_t>(index / 4);
        break;
    case Rule::FirstThree:
    case Rule::FromThree:
        p.h = row.base + index % 3;
        p.e = static_cast<uint8_t>(index % 3);
        break;
    case Rule::PhaseOf2:
        p.h = row.base + index % 2;
        break;
    case Rule::BaseOnly:
        p.h = row.base;
        break;
    case Rule::Harmonic:
        p.h = row.base;
        p.e = static_cast<uint8_t>(type % 10);
        p.f = static_cast<uint8_t>(index / 41);
        p.g = index % 41;
        break;
    }
    return p;
}

}  // namespace

uint32_t fnReMapID(uint32_t id)
{
    uint32_t type = vasko32::TypeCode(id);
    const uint32_t index = vasko32::TypeIndex(id);
    uint32_t variant = 0;
    if (type > vasko32::kVariantOffset) {  // 1000 itself stays as it is
        type -= vasko32::kVariantOffset;
        variant = 1;
    }

    Packing p;
    for (const ReMapRow& row : kReMapRows) {
        if (Applies(row, type, index)) {
            p = Pack(row, type, index);
            break;
        }
    }

    const uint32_t upper = ((p.h << 9) | p.g) & 0xFFFF;
    const uint32_t lower = ((((uint32_t{p.e} << 2) | p.f) << 2) | variant) & 0xFFFF;
    return (upper << 16) | lower;
}
