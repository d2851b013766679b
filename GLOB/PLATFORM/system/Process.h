#pragma once

#include "PLATFORM/Export.h"

#include <cstdint>

namespace plat {

ZEB_EXPORT uint32_t CurrentProcessId();
ZEB_EXPORT uint32_t CurrentUserId();  // the effective one, which owns what the process makes

// Whether a process of that id runs (of any user); false for 0.
ZEB_EXPORT bool ProcessExists(uint32_t processId);

}  // namespace plat
