#pragma once

#include "PLATFORM/Export.h"

#include <cstdint>

class VkCfgComp;

// A recorder's nominal voltage and frequency, from its network parameters
// (the component "Netzparameter" under the device); 0 when it has none.
namespace korqdev {

// The nominal voltage, or the transformer's primary voltage as a phase
// voltage; times the root of 3 for the three-wire and four-wire nets.
ZEB_EXPORT double NominalVoltage(VkCfgComp& device);

// 50 or 60 Hz; 0 for an unknown frequency code.
ZEB_EXPORT int32_t NominalFrequency(VkCfgComp& device);

}  // namespace korqdev
