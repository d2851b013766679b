#pragma once

#include <string>

namespace zebutil {

// A value of an error-text file, or of the descrambled combined file held in
// memory: empty when the file, section or key is missing. At most 511 bytes.
std::string ReadErrTextFile(const std::string& path, const std::string& section, const char* key);
std::string ReadErrTextBuffer(const std::string& text, const std::string& section, const char* key);

// Whether a file opens for reading.
bool FileOpens(const std::string& path);

// The whole file; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& bytes);

}  // namespace zebutil
