#pragma once

#include <cstdint>
#include <map>
#include <string>

// Ids of the command dialogs' strings.
namespace korqdev {

inline constexpr uint32_t kStrTimeSent = 18856;
inline constexpr uint32_t kStrTimeNotSent = 18857;

std::map<uint32_t, std::string> DialogStrings();

}  // namespace korqdev
