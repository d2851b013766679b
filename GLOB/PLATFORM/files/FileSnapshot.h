#pragma once

#include "PLATFORM/Export.h"

#include <cstdint>
#include <optional>
#include <string>

namespace plat {

// The present contents of an open file, read from its start without moving
// its position. For readers that must not scan a mapping: pages behind the
// end of a file another program shrank fault (SIGBUS). Nothing when the file
// cannot be read or holds more than limit bytes (errno set).
ZEB_EXPORT std::optional<std::string> ReadFileSnapshot(int fd, uint64_t limit);

}  // namespace plat
