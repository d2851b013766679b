#pragma once

#include <string>
#include <vector>

class RbUpdateSender;
class VkChnGroup;
class VkDevice;

// What the indicator displays ask of a device beyond VkDevice: a one-line
// description, its channel groups in the order of its channel map, and the
// publisher of its status. The recorder device of the device library answers
// these; DisplayDeviceOf is the one place that finds the answer for a device.
class DisplayDevice {
public:
    virtual std::string GetDescription() = 0;
    // Owned by the device.
    virtual std::vector<VkChnGroup*> GetChannelList() = 0;
    virtual RbUpdateSender* GetStatusPublisher() = 0;

protected:
    ~DisplayDevice() = default;
};

// Null for a null device or one that shows no channels.
DisplayDevice* DisplayDeviceOf(VkDevice* device);
