#pragma once

#include <cstdint>
#include <string>

// The program's strings that the project model shows. They are looked up as
// the program's; the texts here stand in until its tables (and language
// tables) are registered.
namespace nvproject {

inline constexpr uint32_t kStrParametersNotSaved = 142;
inline constexpr uint32_t kStrSystemError = 153;
inline constexpr uint32_t kStrNoDevices = 162;
inline constexpr uint32_t kStrSavingProject = 164;
inline constexpr uint32_t kStrSaveProjectFirst = 165;
inline constexpr uint32_t kStrReceiveParametersFailed = 8057;
inline constexpr uint32_t kStrSendParametersFailed = 8058;
inline constexpr uint32_t kStrSetTimeFailed = 32914;
inline constexpr uint32_t kStrStopped = 32915;
inline constexpr uint32_t kStrStopFailed = 32916;
inline constexpr uint32_t kStrStopClearFailed = 32917;
inline constexpr uint32_t kStrStoppedCleared = 32918;
inline constexpr uint32_t kStrStarted = 32919;
inline constexpr uint32_t kStrStartFailed = 32920;
inline constexpr uint32_t kStrRestartFailed = 32922;
inline constexpr uint32_t kStrStateFailed = 32923;
inline constexpr uint32_t kStrIdentificationFailed = 32924;
inline constexpr uint32_t kStrTransferFailed = 32925;

std::string LoadString(uint32_t id);

}  // namespace nvproject
