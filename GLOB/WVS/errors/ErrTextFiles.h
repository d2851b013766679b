#pragma once

#include <cstddef>
#include <string>

namespace zebutil {

// Error-text files above this size are refused unread.
constexpr size_t kMaxErrTextFileSize = 16u << 20;

// A value of an error-text file, or of the descrambled combined file held in
// memory: empty when the file, section or key is missing. At most 511 bytes.
// A file is read into a private copy first, so another program changing or
// truncating it meanwhile cannot hurt the lookup.
std::string ReadErrTextFile(const std::string& path, const std::string& section, const char* key);
std::string ReadErrTextBuffer(const std::string& text, const std::string& section, const char* key);

}  // namespace zebutil
