#pragma once

#include "PLATFORM/Export.h"

#include <cstddef>

namespace plat {

// Drops the output the kernel still holds for a terminal; other descriptors
// are left alone.
ZEB_EXPORT void DiscardTerminalOutput(int fd);

// Writes what a non-blocking line descriptor takes now. 0 with written < len
// when the line takes no more at the moment; else the errno of the failure.
ZEB_EXPORT int WriteSome(int fd, const void* data, size_t len, size_t& written);

}  // namespace plat
