#pragma once

#include "PLATFORM/Export.h"

#include <cstdint>

// Trace and log output of the utility library. The framework exports functions
// of the same names, so these live in their own namespace.
namespace zebutil {

ZEB_EXPORT void LogMsg(const char* format, ...) __attribute__((format(printf, 1, 2)));
ZEB_EXPORT void LogMsgLn(const char* format, ...) __attribute__((format(printf, 1, 2)));
ZEB_EXPORT void LogMsg(uint32_t classes, const char* format, ...) __attribute__((format(printf, 2, 3)));
ZEB_EXPORT void LogMsgLn(uint32_t classes, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace zebutil
