#pragma once

#include "PLATFORM/Export.h"

#include <string>
#include <string_view>

namespace plat {

// Appends bytes with one write on an O_APPEND descriptor, so threads and
// processes appending to the same file each add their piece whole. With
// `create` a missing file is made (mode 0644 less umask). False when the file
// does not open or the write fails.
ZEB_EXPORT bool AppendToFile(const std::string& path, std::string_view bytes, bool create = true);

// Creates the file when missing and writes `header` into it when it is empty;
// the file is locked meanwhile, so two processes starting it at once write the
// header once. False when the file does not open.
ZEB_EXPORT bool StartFileWithHeader(const std::string& path, std::string_view header);

// One write of the text to standard error (the debugger output here).
ZEB_EXPORT void WriteToStandardError(std::string_view text);

}  // namespace plat
