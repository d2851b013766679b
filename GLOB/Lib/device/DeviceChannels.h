#pragma once

#include "Lib/components/Channels.h"
#include "PLATFORM/Export.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

class CCriticalSection;
class CMeasValMem;
class VkCfgComp;
class VkChnGroup;

namespace korqdev {

// Serialises every delivery of measured values in the process, and every
// change of a device's channel lists against them.
ZEB_EXPORT CCriticalSection& DeliveryLock();

// A device's active channels, declared by its recording components, and the
// groups of them that the displays show; each made on first demand. The
// channels and groups are owned here; the pointers handed out stay valid until
// DeleteChannelList (the channels) or the next GetChannelList after it (the groups).
class ZEB_EXPORT DeviceChannels {
public:
    using GroupMap = std::map<uint16_t, VkChnGroup*>;

    // The recordings are found under the device by their display names.
    DeviceChannels(VkCfgComp& device, ChannelFactory factory);
    ~DeviceChannels();
    DeviceChannels(const DeviceChannels&) = delete;
    DeviceChannels& operator=(const DeviceChannels&) = delete;

    // Continuous recordings, energy, then event recordings, in their order.
    ChannelList* GetActiveChannelList();
    void MakeActiveChannelList();
    // Deletes the channels and marks the groups stale.
    void DeleteChannelList();
    // Channels whose remapped ids agree in their top 7 bits and their lowest
    // bit share a group, which takes the first one's quantity and range.
    GroupMap* GetChannelList();
    // 0 while there is no list.
    long GetChnCount();

    // Offers every value of the memory to the active channels in list order:
    // the first whose id is the value's address takes it; a value none takes
    // is dropped. With value logging on, each value is logged first under the
    // description and the request number.
    // Then calls the delivery end, still under the delivery lock, and gives
    // its result (0 without one).
    uint32_t Deliver(CMeasValMem& memory, const std::string& description, uint32_t request);
    // Called at the end of each delivery, so that what the channels' receivers
    // gathered from it can go on together; none when empty. A result other
    // than 0 says the values could not be kept: the fetch that brought them
    // ends with it.
    void SetDeliveryEnd(std::function<uint32_t()> end);

private:
    void DeleteGroups();

    VkCfgComp& m_device;
    ChannelFactory m_factory;
    std::unique_ptr<ChannelList> m_active;  // owns its channels
    std::unique_ptr<GroupMap> m_groups;     // owns its groups
    bool m_groupsStale = false;
    std::function<uint32_t()> m_deliveryEnd;  // guarded by the delivery lock
};

}  // namespace korqdev
