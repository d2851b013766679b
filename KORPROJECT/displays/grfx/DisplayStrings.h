#pragma once

#include <cstdint>
#include <string>

// The program's strings of the indicator display and its dialogs. They are
// looked up as the program's, so a language table replaces them.
namespace grfx {

inline constexpr uint32_t kStrSystemError = 148;
inline constexpr uint32_t kStrProperties = 8028;
inline constexpr uint32_t kStrAddIndicator = 8029;
inline constexpr uint32_t kStrDeleteIndicator = 8030;
inline constexpr uint32_t kStrArrange = 8031;
inline constexpr uint32_t kStrClose = 8032;
inline constexpr uint32_t kStrSaveLayout = 8033;
inline constexpr uint32_t kStrTransferStatus = 8034;
inline constexpr uint32_t kStrChooseChannel = 8043;
inline constexpr uint32_t kStrWrongRange = 8044;
inline constexpr uint32_t kStrEqualLimits = 8045;
inline constexpr uint32_t kStrSaveChanges = 8048;
inline constexpr uint32_t kStrReset = 8053;
inline constexpr uint32_t kStrLayoutIncomplete = 8056;
inline constexpr uint32_t kStrRangeTooLarge = 8062;
inline constexpr uint32_t kStrTransferRunning = 59142;
inline constexpr uint32_t kStrTransferStopped = 59143;
inline constexpr uint32_t kStrPaneTransfer = 59152;
inline constexpr uint32_t kStrPaneEmpty = 59153;

std::string LoadString(uint32_t id);

}  // namespace grfx
