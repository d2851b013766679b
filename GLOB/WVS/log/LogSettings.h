#pragma once

#include <string>

namespace zebutil {

// The settings file of a module: its path with the extension replaced by
// ".Ini" ("libZeb_Util.so" -> "libZeb_Util.Ini").
std::string LogSettingsPath(const std::string& modulePath);

// Sets the trace and log switches from the settings file of the module:
// [Trace] Enabled, [Logging] Enabled (class mask) and [Logging] LogFile.
// Logging stays off unless both a mask and a file are given.
void ReadLogSettings(const std::string& modulePath);

}  // namespace zebutil
