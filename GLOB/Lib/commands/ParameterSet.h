#pragma once

#include "PLATFORM/Export.h"

#include <string>

namespace korqdev {

// Whether a parameter text sets anything: it holds a line "key=value" with a
// key. An empty text, or one of section heads, comments and blank lines only,
// is no parameter set; reading it would reset every key to its default.
ZEB_EXPORT bool HoldsParameters(const std::string& text);

}  // namespace korqdev
