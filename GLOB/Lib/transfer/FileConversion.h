#pragma once

#include "PLATFORM/Export.h"

#include <cstdint>
#include <string>

// How a file's bytes are prepared before they go to the recorder.
namespace korqdev {

// Firmware: the framing and line-end bytes and blanks are left out.
ZEB_EXPORT std::string ConvertFirmware(const std::string& bytes);
// Parameter texts: no blanks, tabs or LF (lines end in CR alone), comments cut
// up to the CR that ends their line, no leading CR.
ZEB_EXPORT std::string ConvertParameterText(const std::string& bytes);
// Data bytes per "XD" block for a telegram size limit (even, 30 below it).
ZEB_EXPORT uint32_t BlockDataSize(uint32_t blockSize);

}  // namespace korqdev
