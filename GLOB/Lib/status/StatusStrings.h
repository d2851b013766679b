#pragma once

#include <cstdint>
#include <map>
#include <string>

// Ids of the device status strings. The texts the status window shows for
// the status values have no fixed ids elsewhere; they take 19200 on.
namespace korqdev {

inline constexpr uint32_t kStrNoValue = 18966;  // the dash line
inline constexpr uint32_t kStrStatusCaption = 18977;
inline constexpr uint32_t kStrStatusMessage = 18978;
inline constexpr uint32_t kStrCancel = 18993;
inline constexpr uint32_t kStrNoMeasRecording = 19200;
inline constexpr uint32_t kStrInfinite = 19201;
inline constexpr uint32_t kStrStartAtTime = 19202;
inline constexpr uint32_t kStrInterval = 19203;
inline constexpr uint32_t kStrNotStarted = 19204;
inline constexpr uint32_t kStrWaiting = 19205;
inline constexpr uint32_t kStrRunning = 19206;
inline constexpr uint32_t kStrStopped = 19207;
inline constexpr uint32_t kStrBufferNormal = 19208;
inline constexpr uint32_t kStrBufferOverrun = 19209;
inline constexpr uint32_t kStrBufferFull = 19210;

std::map<uint32_t, std::string> StatusStrings();

}  // namespace korqdev
