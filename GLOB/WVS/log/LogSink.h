#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>
#include <string_view>

// Where trace and log text goes, and how it is formatted.
namespace zebutil {

// vsnprintf under the C locale, whatever locale the program switched to.
// Returns the length of what stands in `buffer` (at most size - 1).
size_t FormatInC(char* buffer, size_t size, const char* format, va_list args);

// The debugger output: stderr, one write per message.
void WriteToDebugger(std::string_view text);

// Appends one message to the log file with one write on an O_APPEND
// descriptor, so threads and processes append whole messages.
void AppendToLogFile(const std::string& path, std::string_view text);

// Creates the log file when missing and writes the header when it is empty.
// False when the file cannot be opened.
bool StartLogFile(const std::string& path);

}  // namespace zebutil
