#pragma once

#include "WVS/errors/ResultCode.h"

#include <cstdint>
#include <string>

namespace remote {

// The utility library's language of a remote language index; an index it
// does not know (5 among them) gives the default language.
zebutil::LanguageID LanguageFromIndex(int32_t index);

// The text of a result code in the language of a remote index, at most 255
// bytes as through the 256-byte buffer of the remote interfaces.
std::string ErrTextForIndex(uint32_t code, int32_t index);

}  // namespace remote
