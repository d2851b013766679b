#pragma once

#include "PLATFORM/time/OleDateTime.h"

#include <cstdint>

// When a device's automatic transfer is next due and how often it runs; the
// ring-buffer size is the main program's and is not used by the library.
struct DataTransferInfo {
    COleDateTime Start;
    int32_t Interval = 0;  // minutes
    uint32_t SizeRingBuffer = 0;
};
