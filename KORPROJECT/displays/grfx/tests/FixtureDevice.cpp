/*
 * Turns group plans into channels and a group over them, and later finds a channel by id to hand
 * it a value. The device owns channels and groups through unique_ptr; the groups, the active list
 * and callers hold plain pointers that end with it. The manager builds its devices on one shared
 * configuration object and destroys those still listed when it ends. The free functions supply
 * plans whose channel ids pack a type and an index.
 */
#include "KORPROJECT/displays/grfx/tests/FixtureDevice.h"

#include "VASKO32/channel/VkChnGroup.h"
#include "VASKO32/config/XCfgManager.h"
#include "VASKO32/quantity/VkQuantity.h"

namespace grfx::testing {
namespace {

// The device library's one lock around every delivered value.
std::mutex g_valueLock;

}  // namespace

FixtureDevice::FixtureDevice(XCfgManager* manager) : VkDevice(manager) {}

// Groups first: they only point at the channels.
FixtureDevice::~FixtureDevice()
{
    m_groups.clear();
    m_channels.clear();
}

VkChnGroup* FixtureDevice::AddGroup(const GroupPlan& plan)
{
    const VkQuantity quantity(plan.quantityId, plan.powerFactor ? 1 : 0);
    auto group = std::make_unique<VkChnGroup>(&quantity, plan.range);
    for (const uint32_t id : plan.channelIds) {
        auto channel = std::make_unique<VkChannel>(new VkQuantity(plan.quantityId, plan.powerFactor ? 1 : 0),
                                                   plan.range);
        channel->SetID(id);
        channel->SetExtraQuantity(plan.extraQuantity);
        // The id is set before joining, as the first channel gives the group its id. The pointers
        // are taken before the move below empties the unique_ptr.
        group->AddChn(channel.get());
        m_active.push_back(channel.get());
        m_channels.push_back(std::move(channel));
    }
    m_groups.push_back(std::move(group));
    return m_groups.back().get();
}

VkChannel* FixtureDevice::Channel(uint32_t id) const
{
    for (const auto& channel : m_channels)
        if (channel->GetID() == id) return channel.get();
    return nullptr;
}

void FixtureDevice::SetValue(uint32_t channelId, float value)
{
    // Held through SetData, so receivers run under this lock; one that called SetValue would lock
    // the non-recursive mutex twice.
    const std::lock_guard lock(g_valueLock);
    Channel(channelId)->SetData(VkValue(value, VkTime(1000, 0)));
}

std::vector<VkChnGroup*> FixtureDevice::GetChannelList()
{
    std::vector<VkChnGroup*> groups;
    for (const auto& group : m_groups) groups.push_back(group.get());
    return groups;
}

FixtureDeviceMgr::~FixtureDeviceMgr()
{
    // The devices were built with a pointer to m_cfg, so they go here, before that member ends.
    // Each round asks for the first device again, because destroying one changes the list.
    VkDevice* device = nullptr;
    uint32_t id = 0;
    for (GetFirstDevice(device, id); device; GetFirstDevice(device, id)) DestroyDevice(id);
}

uint32_t FixtureDeviceMgr::CreateDevice(uint32_t id)
{
    return AddDevice(new FixtureDevice(&m_cfg), id);
}

FixtureDevice* FixtureDeviceMgr::Add(const std::string& name)
{
    FixtureDevice* device = Device(CreateDevice(0));
    device->SetName(name);
    return device;
}

FixtureDevice* FixtureDeviceMgr::Device(uint32_t id) const
{
    return static_cast<FixtureDevice*>(GetDevice(id));
}

uint32_t ChannelId(uint32_t type, uint32_t index)
{
    // The index must stay below 65536 or it runs into the type. ChannelId(400, 3) is 400 * 65536 +
    // 3 = 26214403.
    return type << 16 | index;
}

GroupPlan VoltageL1()
{
    return {6011, false, VkRange(0, 230), {ChannelId(400, 0), ChannelId(400, 3), ChannelId(400, 6)}, "L1"};
}

GroupPlan VoltageHarmonics()
{
    GroupPlan plan{6026, false, VkRange(0, 10), {}, ""};
    for (uint32_t type = 500; type <= 502; ++type)
        for (uint32_t index = 1; index <= 120; ++index) plan.channelIds.push_back(ChannelId(type, index));
    return plan;
}

GroupPlan ActiveEnergy()
{
    return {6018, false, VkRange(0, 1000), {ChannelId(440, 0)}, "Bezug"};
}

GroupPlan PowerFactorL1()
{
    return {6017, true, VkRange(-0.5, 0.5), {ChannelId(406, 0)}, "L1"};
}

GroupPlan CurrentL1()
{
    return {6010, false, VkRange(0, 5), {ChannelId(401, 0), ChannelId(401, 3), ChannelId(401, 6)}, "L1"};
}

}  // namespace grfx::testing
