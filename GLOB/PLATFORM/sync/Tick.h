#pragma once

#include "PLATFORM/Export.h"

#include <cstdint>

// Milliseconds since an arbitrary start, 32 bits wide and wrapping after
// about 49.7 days, as the original's tick did: differences are taken modulo 2^32.
ZEB_EXPORT uint32_t GetTickCount();
