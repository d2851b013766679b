#pragma once

#include <cstdint>
#include <string>

class KorDevice;

namespace korqdemo {

// Writes the layout of the device's indicator display: meters of the
// voltages U L1-L3 in the top half, the voltage harmonics below. deviceId is
// the device's id in its device manager. False with the reason in error.
bool WriteLayout(KorDevice& device, uint32_t deviceId, const std::string& path, std::string& error);

}  // namespace korqdemo
