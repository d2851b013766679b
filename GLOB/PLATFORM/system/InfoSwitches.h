#pragma once

#include "PLATFORM/Export.h"

#include <string_view>

namespace plat {

// "--help" and "--version", which every program answers on standard output
// with exit code 0 before it does anything else.
ZEB_EXPORT bool IsInfoSwitch(std::string_view argument);

// Prints the answer to one of them: the usage, or "<program> <version>".
ZEB_EXPORT void AnswerInfoSwitch(std::string_view argument, std::string_view program, std::string_view usage);

}  // namespace plat
