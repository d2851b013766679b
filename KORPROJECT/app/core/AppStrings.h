#pragma once

#include <cstdint>
#include <string>

// The program's own strings of the frame, the dialogs and the print-out. They
// are looked up as the program's, so a language table replaces them.
namespace korproject {

// The program's module: its language table "<program><language>.lng" replaces these.
inline constexpr const char* kProgramModule = "KorQProject";

inline constexpr uint32_t kStrPrintPage = 132;
inline constexpr uint32_t kStrCloseRefused = 155;
inline constexpr uint32_t kStrCommServerProblem = 175;
inline constexpr uint32_t kStrPrintVersion = 133;
inline constexpr uint32_t kStrInvalidDate = 32912;
inline constexpr uint32_t kStrLanguageChanged = 32921;
// Until the project document is bound, projects cannot be opened.
inline constexpr uint32_t kStrNoProjectDocument = 32962;
// Refusals of the transfer settings dialog; the unsigned interval and ring
// size of the device cannot hold a negative value.
inline constexpr uint32_t kStrNegativeInterval = 32960;
inline constexpr uint32_t kStrNegativeRingSize = 32961;
inline constexpr uint32_t kStrAppTitle = 57344;
inline constexpr uint32_t kStrTransferRunning = 59142;
inline constexpr uint32_t kStrTransferPane = 59144;

std::string LoadString(uint32_t id);

}  // namespace korproject
