#pragma once

#include "WVS/errors/ResultCode.h"

#include <cstdint>
#include <string>

namespace remote {

// The text of a result code in the language of a remote index, at most 255
// bytes as through the 256-byte buffer of the remote interfaces.
std::string ErrTextForIndex(uint32_t code, int32_t index);

}  // namespace remote
