#pragma once

#include "Lib/components/ComponentStrings.h"

#include <cstdint>

// The display name ids of the recordings in the order in which the device
// writes, reads and prints them, each within its container.
namespace korqdev {

inline constexpr uint32_t kContinuousOrder[] = {
    kStrVoltage,         kStrCurrent,         kStrFrequency, kStrActivePower,  kStrReactivePower,
    kStrApparentPower,   kStrPowerFactor,     kStrSymmetry,  kStrFlickerShort, kStrFlickerLong,
    kStrHarmonicVoltage, kStrHarmonicCurrent, kStrThd,
};

inline constexpr uint32_t kEventOrder[] = {
    kStrVoltage,         kStrCurrent,         kStrFrequency,   kStrActivePower,
    kStrReactivePower,   kStrApparentPower,   kStrPowerFactor, kStrSymmetry,
    kStrHarmonicVoltage, kStrHarmonicCurrent, kStrThd,
};

}  // namespace korqdev
