#pragma once

#include "KORPROJECT/displays/grfx/DisplayDevice.h"
#include "VASKO32/config/XCfgManager.h"
#include "VASKO32/device/VkDevice.h"
#include "VASKO32/device/VkDeviceMgr.h"
#include "VASKO32/update/RbUpdateSender.h"
#include "VASKO32/value/VkRange.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class VkChnGroup;

// The one stand-in for the device library's recorder device and its device
// manager, until those exist: a framework device whose channel groups,
// description and status publisher the displays ask for, and which stores
// values into its channels under one value lock, as the device's delivery
// does. Swap this file for the real device class when it is there.
namespace grfx::testing {

struct GroupPlan {
    int32_t quantityId;  // a framework quantity record, 0 for none
    bool powerFactor;
    VkRange range;
    std::vector<uint32_t> channelIds;  // the first gives the group its id
    std::string extraQuantity;
};

class FixtureDevice : public VkDevice, public DisplayDevice {
public:
    explicit FixtureDevice(XCfgManager* manager);
    ~FixtureDevice() override;

    VkChnGroup* AddGroup(const GroupPlan& plan);
    VkChannel* Channel(uint32_t id) const;
    // Stores the value in the channel under the value lock; the channel
    // reports it to its receivers on the calling thread.
    void SetValue(uint32_t channelId, float value);

    double GetNominalVoltage() override { return 230.0; }
    int GetNominalFrequency() override { return 50; }
    std::vector<VkChannel*>* GetActiveChannelList() override { return &m_active; }

    std::string GetDescription() override { return "COM 1 / 1"; }
    std::vector<VkChnGroup*> GetChannelList() override;
    RbUpdateSender* GetStatusPublisher() override { return &m_status; }

private:
    std::vector<std::unique_ptr<VkChannel>> m_channels;
    std::vector<VkChannel*> m_active;
    std::vector<std::unique_ptr<VkChnGroup>> m_groups;
    RbUpdateSender m_status{this};
};

class FixtureDeviceMgr : public VkDeviceMgr {
public:
    FixtureDeviceMgr() = default;
    ~FixtureDeviceMgr() override;

    FixtureDevice* Add(const std::string& name);
    FixtureDevice* Device(uint32_t id) const;

    uint32_t CreateDevice(uint32_t id) override;
    std::string GetFileFilter() override { return "*.par"; }
    uint32_t StartDataTransfer(VkDeviceList*) override { return 0; }
    uint32_t StopDataTransfer(VkDeviceList*) override { return 0; }

private:
    XCfgManager m_cfg;
};

// Channel ids of the groups the tests use.
uint32_t ChannelId(uint32_t type, uint32_t index);
// L1 voltage: mean, minimum, maximum (link ids 0, 1, 2), 0..230 V.
GroupPlan VoltageL1();
// Voltage harmonics of the three phases, indexes 1..120 each.
GroupPlan VoltageHarmonics();
// Active energy received (value type 5).
GroupPlan ActiveEnergy();
// Power factor of L1.
GroupPlan PowerFactorL1();
// Current of L1.
GroupPlan CurrentL1();

}  // namespace grfx::testing
