#pragma once

#include <cstdint>
#include <map>
#include <string>

// Ids of the strings of the device and its manager.
namespace korqdev {

// The parameter file's document strings, fields split at "\n": title, -,
// type, filter name, extension, file type id, file type name.
inline constexpr uint32_t kStrDocument = 10129;
inline constexpr uint32_t kStrImportDevice = 18995;  // "Gerät %s importieren."

// The German texts of the ids above, in Windows-1252.
std::map<uint32_t, std::string> DeviceStrings();

}  // namespace korqdev
