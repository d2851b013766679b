/*
 * Connects a device with the sender of its connection: each report leads to SetValues, which
 * fetches the values itself, so the report's code goes unused.
 */
#include "Lib/device/DeviceUpdates.h"

#include "Lib/device/KorDevice.h"

MeasValReceiver::MeasValReceiver(KorDevice* device, RbUpdateSender* sender)
    : RbUpdateReceiver(1), m_pDevice(device)
{
    // Registered once complete: the sender reports from a communication thread.
    AttachTo(sender);
}

MeasValReceiver::~MeasValReceiver()
{
    Detach();
}

void MeasValReceiver::OnUpdateReceived(int)
{
    m_pDevice->SetValues();
}

KorQStatusPublisher::KorQStatusPublisher(KorDevice* device) : RbUpdateSender(device) {}

KorQStatusPublisher::~KorQStatusPublisher() = default;
