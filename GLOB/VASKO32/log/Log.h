#pragma once

#include "PLATFORM/Export.h"

#include <cstdint>
#include <functional>
#include <string>

// The framework's own trace and log output: the utility library's names and
// formats, with switches and a log file that no other library sees. The names
// live in this namespace so that neither library's copy can interpose the other.
namespace vasko32 {

// Debugger output (stderr) when its switch is on; nothing here turns it on.
ZEB_EXPORT void TrcMsg(const char* format, ...) __attribute__((format(printf, 1, 2)));
ZEB_EXPORT void TrcMsgLn(const char* format, ...) __attribute__((format(printf, 1, 2)));

// With a path: the file is created when missing (never truncated) and logging is
// switched on; a file that cannot be opened changes nothing. Without a path
// (null): logging is switched on again only when a path is kept already.
ZEB_EXPORT void EnableLogOutput(const char* path);
ZEB_EXPORT void DisableLogOutput();

// Appends the formatted text (cut at 512 characters; LogMsgLn: 515 and "\r\n")
// to the log file in one write; a file that cannot be opened loses that text.
ZEB_EXPORT void LogMsg(const char* format, ...) __attribute__((format(printf, 1, 2)));
ZEB_EXPORT void LogMsgLn(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Logs "<text> - SysErr-Description: "<system text>"." for an errno value; 0 logs nothing.
ZEB_EXPORT void LogSysErrMsg(const char* text, int32_t code);

// The calling thread's last system error as text on the debugger output, whatever the switches.
ZEB_EXPORT void TrcLastSysErrTxt();

namespace detail {
// Replaces the source of system error texts (strerror_r); null restores it.
ZEB_EXPORT void SetSystemErrorTextSource(std::function<std::string(int32_t)> source);
}  // namespace detail

}  // namespace vasko32
