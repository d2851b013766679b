#include "KORPROJECT/displays/grfx/ValueSlot.h"

#include "VASKO32/channel/MeasurementId.h"

namespace {

constexpr int kValuesPerPhase = 120;
// The first type code of the voltage and of the current harmonics; the
// phases follow it.
constexpr uint32_t kHarmonicBases[] = {500, 510};
constexpr uint32_t kPhases = 3;

}  // namespace

// The link ids of harmonics map a minimum or maximum of order 0 onto the
// slots of other values, so they are not used for harmonics.
int ValueSlot(uint32_t channelId, int linkId)
{
    const uint32_t type = vasko32::TypeCode(channelId);
    for (const uint32_t base : kHarmonicBases)
        if (type >= base && type < base + kPhases)
            return static_cast<int>((type - base) * kValuesPerPhase + vasko32::TypeIndex(channelId));
    return linkId;
}
