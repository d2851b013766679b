#pragma once

#include "PLATFORM/Export.h"

#include <cstdint>

// Trace and log output of the utility library. Trace lines go to stderr when
// tracing is on; log lines also go to the log file when logging is on for
// their class. The framework exports functions of the same names, so these
// live in their own namespace.
namespace zebutil {

// Log class bits.
constexpr uint32_t kLogClassError = 1;
constexpr uint32_t kLogClassTelephony = 256;

ZEB_EXPORT void TrcMsg(const char* format, ...) __attribute__((format(printf, 1, 2)));
ZEB_EXPORT void TrcMsgLn(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Unclassed: logged whenever the log class mask is non-zero.
ZEB_EXPORT void LogMsg(const char* format, ...) __attribute__((format(printf, 1, 2)));
ZEB_EXPORT void LogMsgLn(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Logged when (classes & log class mask) is non-zero.
ZEB_EXPORT void LogMsg(uint32_t classes, const char* format, ...) __attribute__((format(printf, 2, 3)));
ZEB_EXPORT void LogMsgLn(uint32_t classes, const char* format, ...) __attribute__((format(printf, 2, 3)));
// LogMsgLn in the error class.
ZEB_EXPORT void LogErr(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Logs errno's text as an error: "<text> - SysError: <message>".
ZEB_EXPORT void LogSysErr(const char* text);
// Logs the text of an errno value: "<text> - SysErr-Description: "<message>".".
ZEB_EXPORT void LogSysErrMsg(const char* text, int32_t number);
// Writes errno's text to stderr whatever the trace switch says.
ZEB_EXPORT void TrcLastSysErrTxt();

ZEB_EXPORT void EnableTraceOutput();
ZEB_EXPORT void DisableTraceOutput();
// Sets the log class mask; with a file that opens, that file becomes the log
// file (a header is written when it is empty).
ZEB_EXPORT void EnableLogOutput(const char* file);
ZEB_EXPORT void EnableLogOutput(uint32_t mask, const char* file);
ZEB_EXPORT void DisableLogOutput();  // keeps the path

}  // namespace zebutil
