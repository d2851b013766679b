/*
 * Attaches to the sender on construction, detaches on destruction, and passes each update to the
 * owner, which must outlive it.
 */
#include "KORPROJECT/displays/StatusReceiver.h"

StatusReceiver::StatusReceiver(DeviceStatusOwner* owner, RbUpdateSender* sender)
    : RbUpdateReceiver(1), m_owner(owner)
{
    AttachTo(sender);
}

StatusReceiver::~StatusReceiver()
{
    Detach();
}

void StatusReceiver::OnUpdateReceived(RbUpdateMessage* /*message*/)
{
    m_owner->OnDeviceStatus(std::string(), std::string());
}
