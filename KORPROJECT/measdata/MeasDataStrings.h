#pragma once

#include <cstdint>
#include <string>

// The program's strings that the measurement data commands show. They are
// looked up as the program's; the texts here stand in until its tables (and
// language tables) are registered.
namespace measdata {

inline constexpr uint32_t kStrFileFilter = 135;       // "KORVEN Q Messdaten (*.KQV)|*.kqv||"
inline constexpr uint32_t kStrCannotOpenFile = 156;   // "%s": the file name
inline constexpr uint32_t kStrDate = 159;
inline constexpr uint32_t kStrTime = 160;
inline constexpr uint32_t kStrNoValues = 161;         // "%s": the DATA file's name
inline constexpr uint32_t kStrExportDone = 163;
inline constexpr uint32_t kStrExportPqTitle = 166;
inline constexpr uint32_t kStrExportAsciiTitle = 167;
inline constexpr uint32_t kStrThreshold = 170;

std::string LoadString(uint32_t id);

// The string with its "%s" replaced by the argument (Windows-1252 both).
std::string FormatString(uint32_t id, const std::string& argument);

}  // namespace measdata
