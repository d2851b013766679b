#pragma once

#include <string>

namespace comm {

// A configuration value that reads as a decimal number no larger than max:
// digits only, at least one.
bool ReadDecimal(const std::string& text, unsigned long max, unsigned long& value);

// The text of a result code for a log line, cut to limit characters.
std::string ErrTextForLog(unsigned code, size_t limit);

}  // namespace comm
