#pragma once

#include <cstdint>
#include <string>

class CGlbMem;
class VkChannel;

// The channel records of request 512 and the key text of a channel id.
namespace remote {

constexpr uint32_t kChannelRecordSize = 133;

// Texts of kinds 5, 2, the first 3 characters of 0 in upper case, and 1,
// joined by "_" where present, then "_DIST" for event values (type 1000 and
// above) or "_CONT"; cut to size - 1 characters.
std::string MakeChannelKeyName(uint32_t size, uint32_t channelId);

// {id, long text, short text, key text, range as two f32, standard unit};
// false when the block cannot grow.
bool AppendChannelRecord(CGlbMem& reply, const VkChannel& channel);

}  // namespace remote
