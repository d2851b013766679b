#pragma once

#include <cstdint>
#include <string>
#include <vector>

class VkChannel;

// The device's active channels, which the recording components append to.
namespace korqdev {

// The device's channel factory: a new channel without quantity, range 0 to 0.
using ChannelFactory = VkChannel* (*)();
using ChannelList = std::vector<VkChannel*>;

struct ChannelSpec {
    uint32_t id;  // PNU << 16 | sub-index
    int32_t quantityId;
    int32_t powerFactor;
    std::string extraQuantity;
    double min;
    double max;
    int32_t averageTime;  // ms
};

// Makes the channel through the factory, appends it (the list owns it) and
// sets its id, quantity, extra text, range and averaging time.
void AppendChannel(ChannelFactory factory, ChannelList* list, const ChannelSpec& spec);

// The id of a measured value: PNU in the upper, sub-index in the lower 16 bits.
inline uint32_t ChannelId(int32_t pnu, int32_t subIndex)
{
    return (static_cast<uint32_t>(pnu) << 16) | (static_cast<uint32_t>(subIndex) & 0xFFFF);
}

}  // namespace korqdev
