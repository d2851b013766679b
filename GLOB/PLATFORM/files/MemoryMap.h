#pragma once

#include "PLATFORM/Export.h"

#include <cstddef>
#include <cstdint>

namespace plat {

enum class ViewProtection {
    readOnly,   // shared, read only
    readWrite,  // shared: writes reach the file
    writeCopy,  // private: writes stay in this process
};

// Whether the descriptor was opened so that it can carry such a view.
ZEB_EXPORT bool DescriptorAllows(int fd, ViewProtection protection);
// Maps the first length bytes of the file; null on failure (errno set).
ZEB_EXPORT void* MapView(int fd, size_t length, ViewProtection protection);
ZEB_EXPORT void UnmapView(void* view, size_t length);
// The length of the open file; -1 when it cannot be told.
ZEB_EXPORT int64_t FileSize(int fd);

}  // namespace plat
