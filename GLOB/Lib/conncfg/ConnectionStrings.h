#pragma once

#include <cstdint>
#include <map>
#include <string>

// Ids of the connection configurations' strings: type names and the lines
// of the transfer status window.
namespace korqdev {

inline constexpr uint32_t kStrNoConnection = 18951;
inline constexpr uint32_t kStrProfibusDP = 18952;
inline constexpr uint32_t kStrSerialConnection = 18953;
inline constexpr uint32_t kStrModemConnection = 18954;
inline constexpr uint32_t kStrRedirConnection = 18991;
inline constexpr uint32_t kStrFixedSerialConnection = 18992;
inline constexpr uint32_t kStrTransferStarts = 18996;
inline constexpr uint32_t kStrOpened = 18997;
inline constexpr uint32_t kStrOpenFailed = 18998;
inline constexpr uint32_t kStrClosed = 18999;
inline constexpr uint32_t kStrCloseFailed = 19000;

std::map<uint32_t, std::string> ConnectionStrings();

}  // namespace korqdev
