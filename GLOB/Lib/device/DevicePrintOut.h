#pragma once

#include "PLATFORM/Export.h"

class LinePrinter;
class VkCfgComp;

namespace korqdev {

// A recorder's settings for printing: its basic components, then its
// continuous and its event recordings under their headings, each component's
// lines followed by a one-blank separator line (not after the last of a
// group). Components are found by their display names under the device, so
// the print-out follows the loaded language.
ZEB_EXPORT void AddDeviceParameterLines(VkCfgComp& device, LinePrinter* printer);

}  // namespace korqdev
