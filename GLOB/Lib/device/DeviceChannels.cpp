/*
 * Collects a device's active channels from its recording components, sorts them into display
 * groups and hands received values to them. The list is made on first demand, also by
 * GetChannelList and Deliver. Deleting it leaves the groups in place but marked stale, and the
 * next GetChannelList replaces them. The methods call one another while holding the delivery lock,
 * so the same thread must be able to take that lock again.
 */
#include "Lib/device/DeviceChannels.h"

#include "Lib/components/ComponentStrings.h"
#include "Lib/components/KorContinuousRecording.h"
#include "Lib/components/KorDistortionRecording.h"
#include "Lib/components/KorWorkRecording.h"
#include "Lib/connection/MeasValMem.h"
#include "Lib/device/DeviceOrder.h"
#include "Lib/device/ValueLog.h"
#include "Lib/entry/Resources.h"
#include "PLATFORM/sync/CriticalSection.h"
#include "VASKO32/channel/LinkId.h"
#include "VASKO32/channel/VkChnGroup.h"
#include "VASKO32/log/Log.h"

#include <mutex>

namespace korqdev {

namespace {

// The recording of that name in the container of that name, or null.
template <typename Recording>
Recording* FindRecording(VkCfgComp& device, uint32_t container, uint32_t name)
{
    // Both lookups go by display text. A missing container, a missing recording and a component of
    // another class all end in null and the same log line.
    VkCfgComp* within = device.GetComp(LoadResString(container));
    Recording* found = within ? dynamic_cast<Recording*>(within->GetComp(LoadResString(name))) : nullptr;
    if (!found)
        vasko32::LogMsgLn("Channel list: no recording \"%s\".", LoadResString(name).c_str());
    return found;
}

// Puts the top seven bits of the remapped id into bits 0 to 6 and its lowest bit into bit 7. A
// remapped 0x06000001 gives 3 | 0x80 = 0x83, so a key never exceeds 0xFF.
uint16_t GroupKey(uint32_t id)
{
    const uint32_t r = fnReMapID(id);
    return static_cast<uint16_t>((r >> 25) | ((r & 1) << 7));
}

}  // namespace

CCriticalSection& DeliveryLock()
{
    static CCriticalSection lock;
    return lock;
}

DeviceChannels::DeviceChannels(VkCfgComp& device, ChannelFactory factory)
    : m_device(device), m_factory(factory)
{
}

DeviceChannels::~DeviceChannels()
{
    // This leaves the groups allocated, so they need their own deletion after it.
    DeleteChannelList();
    DeleteGroups();
}

ChannelList* DeviceChannels::GetActiveChannelList()
{
    vasko32::LogMsgLn("Start of CObList* KorDevice::GetActiveChannelList()\n");
    std::lock_guard lock(DeliveryLock());
    // An empty list counts as made: a device without active channels is not searched again on each
    // call.
    if (!m_active)
        MakeActiveChannelList();
    return m_active.get();
}

void DeviceChannels::MakeActiveChannelList()
{
    vasko32::LogMsgLn("Start of void KorDevice::MakeActiveChannelList()\n");
    std::lock_guard lock(DeliveryLock());
    DeleteChannelList();
    m_active = std::make_unique<ChannelList>();
    for (uint32_t name : kContinuousOrder)
        if (auto* recording = FindRecording<KorContinuousRecording>(m_device, kStrContinuous, name))
            recording->GetActiveChannelList(m_active.get(), m_factory);
    // Energy has a component class of its own and is not in kContinuousOrder, hence the separate
    // lookup.
    if (auto* work = FindRecording<KorWorkRecording>(m_device, kStrContinuous, kStrWork))
        work->GetActiveChannelList(m_active.get(), m_factory);
    for (uint32_t name : kEventOrder)
        if (auto* recording = FindRecording<KorDistortionRecording>(m_device, kStrEvent, name))
            recording->GetActiveChannelList(m_active.get(), m_factory);
}

void DeviceChannels::DeleteChannelList()
{
    vasko32::LogMsgLn("Start of KorDevice::DeleteChannelList()\n");
    std::lock_guard lock(DeliveryLock());
    if (!m_active)
        return;
    for (VkChannel* channel : *m_active)
        delete channel;
    m_active.reset();
    // The groups still point to the channels just deleted and must not be used until
    // GetChannelList has rebuilt them.
    m_groupsStale = true;
}

void DeviceChannels::DeleteGroups()
{
    if (m_groups)
        for (const auto& [key, group] : *m_groups)
            delete group;
    m_groups.reset();
}

DeviceChannels::GroupMap* DeviceChannels::GetChannelList()
{
    vasko32::LogMsgLn("Start of KorDevice::GetChannelList()\n");
    std::lock_guard lock(DeliveryLock());
    // Has to come before the test of m_groups, which would otherwise return groups of deleted
    // channels.
    if (m_groupsStale) {
        DeleteGroups();
        m_groupsStale = false;
    }
    if (m_groups)
        return m_groups.get();
    m_groups = std::make_unique<GroupMap>();
    for (VkChannel* channel : *GetActiveChannelList()) {
        // A new key yields a null entry; through the reference the new group is stored in the map
        // itself.
        VkChnGroup*& group = (*m_groups)[GroupKey(channel->GetID())];
        if (!group) {
            group = new VkChnGroup(channel->GetQuantity(), channel->GetRange());
            group->AddChn(channel);
            group->SetExtraQuantity(channel->GetExtraQuantity());
        } else {
            group->AddChn(channel);
        }
    }
    return m_groups.get();
}

long DeviceChannels::GetChnCount()
{
    std::lock_guard lock(DeliveryLock());
    return m_active ? static_cast<long>(m_active->size()) : 0;
}

uint32_t DeviceChannels::Deliver(CMeasValMem& memory, const std::string& description, uint32_t request)
{
    std::lock_guard lock(DeliveryLock());
    // The lock held above keeps other threads from deleting this list while the loop runs.
    const ChannelList& channels = *GetActiveChannelList();
    const bool logging = ValueLoggingOn();
    int index = 0;
    MeasValItemTp item;
    while (memory.GetNextValue(index, item)) {
        // A failed log write does not hold the value back from the channels.
        if (logging && !AppendToValueLog(description, item, request))
            vasko32::LogMsgLn("Values.log cannot be written.");
        const uint32_t address = ChannelId(item.pnu, item.subIndex);
        for (VkChannel* channel : channels)
            if (channel->SetDataById(address, item.value) == 1)
                break;
    }
    return m_deliveryEnd ? m_deliveryEnd() : 0;
}

void DeviceChannels::SetDeliveryEnd(std::function<uint32_t()> end)
{
    std::lock_guard lock(DeliveryLock());
    m_deliveryEnd = std::move(end);
}

}  // namespace korqdev
