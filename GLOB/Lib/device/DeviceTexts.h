#pragma once

#include <string>

class VkCfgComp;

// The device's parameter text, written and read by its components in the
// order the recorder expects: network parameters, common settings (read after
// the binary outputs), the two binary outputs, then the continuous recordings,
// energy and the event recordings. The device interface writes none of it.
// Components are found by their display names under the device.
namespace korqdev {

void WriteDeviceText(VkCfgComp& device, const std::string& file);
void ReadDeviceText(VkCfgComp& device, const std::string& file);

}  // namespace korqdev
