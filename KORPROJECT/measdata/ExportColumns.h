#pragma once

#include <cstdint>
#include <string>

namespace measdata {

// The result-value id of a channel.
inline uint32_t ChannelId(uint16_t type, uint8_t index) { return (uint32_t(type) << 16) | index; }

// The characteristic texts of the channel's result value, each that is not
// empty with a blank before it: " L1" (texts 0, 1, 2 and 4).
std::string CyclicColumnTitle(uint16_t type, uint8_t index);
// Texts 0, 1 and 2 joined by blanks: "L1  ".
std::string EventColumnTitle(uint16_t type, uint8_t index);

}  // namespace measdata
