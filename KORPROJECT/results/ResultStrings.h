#pragma once

#include <cstdint>
#include <string>

// The program's strings that result-value texts are made of. They are looked
// up as the program's, so a language table replaces them.
namespace results {

inline constexpr uint32_t kStrMin = 157;
inline constexpr uint32_t kStrMax = 158;
inline constexpr uint32_t kStrInductive = 171;
inline constexpr uint32_t kStrCapacitive = 172;
inline constexpr uint32_t kStrReceived = 173;
inline constexpr uint32_t kStrDelivered = 174;
inline constexpr uint32_t kStrTotal = 8054;

std::string LoadString(uint32_t id);

}  // namespace results
