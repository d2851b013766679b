#pragma once

#include <cstdint>
#include <string>

// The program's strings that the indicator controls show. They are looked up
// as the program's, so a language table replaces them.
namespace indicators {

inline constexpr uint32_t kStrDate = 159;
inline constexpr uint32_t kStrTime = 160;
inline constexpr uint32_t kStrMin = 8049;
inline constexpr uint32_t kStrMax = 8050;
inline constexpr uint32_t kStrMean = 8051;
inline constexpr uint32_t kStrLastValue = 8059;
inline constexpr uint32_t kStrCount = 8060;
inline constexpr uint32_t kStrCountStart = 8061;

std::string LoadString(uint32_t id);
// The string followed by ":", as captions show it.
std::string Caption(uint32_t id);

}  // namespace indicators
