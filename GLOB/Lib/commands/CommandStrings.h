#pragma once

#include <cstdint>
#include <map>
#include <string>

// Ids of the strings of the device commands and their dialogs.
namespace korqdev {

inline constexpr uint32_t kStrTimeSent = 18856;
inline constexpr uint32_t kStrTimeNotSent = 18857;
inline constexpr uint32_t kStrTakeReceivedParams = 18942;
inline constexpr uint32_t kStrSendParamsCaption = 18967;
inline constexpr uint32_t kStrSendParamsMessage = 18968;
inline constexpr uint32_t kStrSendCommParamsCaption = 18969;
inline constexpr uint32_t kStrSendCommParamsMessage = 18970;
inline constexpr uint32_t kStrLoadParamsCaption = 18971;
inline constexpr uint32_t kStrLoadParamsMessage = 18972;

std::map<uint32_t, std::string> CommandStrings();

}  // namespace korqdev
