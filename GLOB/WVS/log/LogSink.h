#pragma once

#include <string>
#include <string_view>

// Where trace and log text goes.
namespace zebutil {

// The debugger output: stderr, one write per message.
void WriteToDebugger(std::string_view text);

// Appends one message to the log file with one write on an O_APPEND
// descriptor, so threads and processes append whole messages.
void AppendToLogFile(const std::string& path, std::string_view text);

// Creates the log file when missing and writes the header when it is empty.
// False when the file cannot be opened.
bool StartLogFile(const std::string& path);

}  // namespace zebutil
