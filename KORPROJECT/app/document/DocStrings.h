#pragma once

#include <cstdint>
#include <string>

// The strings of the project document, the tree and the print-out. They are
// looked up as the program's, so a language table replaces them.
namespace projectdoc {

inline constexpr uint32_t kStrNodeName = 130;
inline constexpr uint32_t kStrDeviceName = 131;
inline constexpr uint32_t kStrNoTransfer = 136;
inline constexpr uint32_t kStrTransferAlreadyRunning = 138;
inline constexpr uint32_t kStrStartFailed = 139;
inline constexpr uint32_t kStrTransferStarted = 140;
inline constexpr uint32_t kStrTransferStopped = 141;
inline constexpr uint32_t kStrAskDeleteNode = 143;
inline constexpr uint32_t kStrSmallIcons = 144;
inline constexpr uint32_t kStrLargeIcons = 145;
inline constexpr uint32_t kStrStopFailed = 154;
inline constexpr uint32_t kStrCloseRefused = 155;
// The document framework's own texts.
inline constexpr uint32_t kStrUntitled = 0xEF01;
inline constexpr uint32_t kStrAskToSave = 0xF002;
inline constexpr uint32_t kStrOpenFailed = 0xF003;
inline constexpr uint32_t kStrPrintFailed = 0xF106;

std::string LoadString(uint32_t id);

}  // namespace projectdoc
