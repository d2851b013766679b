#pragma once

#include "VASKO32/config/VkCfgCtr.h"

#include <vector>

class VkChannel;

// A measuring device: the root of its configuration tree, which also tells its
// nominal values and its active channels.
class ZEB_EXPORT VkDevice : public VkCfgCtr {
public:
    virtual double GetNominalVoltage() = 0;
    virtual int GetNominalFrequency() = 0;
    // The channels that measure now; the device owns them.
    virtual std::vector<VkChannel*>* GetActiveChannelList() = 0;

protected:
    explicit VkDevice(XCfgManager* manager);
};
