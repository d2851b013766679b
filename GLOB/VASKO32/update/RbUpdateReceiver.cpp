/*
 * Ties a receiver to one sender and undoes the tie from either side. A set m_pSender marks it as
 * attached, so the Detach in this destructor does nothing after a derived class's own.
 */
#include "VASKO32/update/RbUpdateReceiver.h"

#include "VASKO32/log/Log.h"
#include "VASKO32/update/LogAddress.h"
#include "VASKO32/update/RbUpdateSender.h"

ZEB_IMPLEMENT_DYNAMIC(RbUpdateReceiver, CObject)

RbUpdateReceiver::RbUpdateReceiver(int deleteWithSender) : m_deleteWithSender(deleteWithSender)
{
}

RbUpdateReceiver::RbUpdateReceiver(RbUpdateSender* sender, int deleteWithSender)
    : RbUpdateReceiver(deleteWithSender)
{
    AttachTo(sender);
}

RbUpdateReceiver::~RbUpdateReceiver()
{
    Detach();
}

void RbUpdateReceiver::AttachTo(RbUpdateSender* sender)
{
    // Set before registering, because a report may read it as soon as the sender knows the
    // receiver.
    m_pSender = sender;
    sender->AddReceiver(this);
}

void RbUpdateReceiver::Detach()
{
    if (!m_pSender)
        return;
    vasko32::LogMsgLn("~RbUpdateReceiver: %" PRIxPTR, vasko32::detail::LogAddress(this));
    // Removed before the pointer is cleared: a report running on another
    // thread still reads it until the sender's lock is ours.
    m_pSender->RemoveReceiver(this);
    m_pSender = nullptr;
}

void RbUpdateReceiver::OnUpdateReceived(RbUpdateMessage*)
{
}

void RbUpdateReceiver::OnUpdateReceived(int)
{
}

void RbUpdateReceiver::OnDestroySender()
{
    // The destructor runs with m_pSender still set, so Detach also clears the entry in the
    // sender's list; nothing may touch the object afterwards.
    if (m_deleteWithSender) {
        delete this;
        return;
    }
    m_pSender = nullptr;
}
