#pragma once

#include "VASKO32/update/RbUpdateReceiver.h"

#include <string>

class RbUpdateSender;

// Who hears a device's status through a StatusReceiver (the indicator
// display dialog).
class DeviceStatusOwner {
public:
    virtual void OnDeviceStatus(const std::string& first, const std::string& second) = 0;

protected:
    ~DeviceStatusOwner() = default;
};

// Keeps the owner registered with a device's status publisher and hands each
// status message to it. Status messages carry no texts yet, so the owner
// hears two empty ones. It goes when the publisher goes.
class StatusReceiver : public RbUpdateReceiver {
public:
    StatusReceiver(DeviceStatusOwner* owner, RbUpdateSender* sender);
    ~StatusReceiver() override;

    void OnUpdateReceived(RbUpdateMessage* message) override;
    using RbUpdateReceiver::OnUpdateReceived;

private:
    DeviceStatusOwner* m_owner;
};
