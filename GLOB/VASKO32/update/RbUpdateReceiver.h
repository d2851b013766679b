#pragma once

#include "PLATFORM/Export.h"
#include "PLATFORM/archive/Object.h"

class RbUpdateMessage;
class RbUpdateSender;

// Hears the updates of one sender. It registers itself on construction and
// unregisters on destruction. When the sender goes first, a receiver with the
// delete-with-sender flag deletes itself; one without stays alive, detached.
class ZEB_EXPORT RbUpdateReceiver : public CObject {
    ZEB_DECLARE_CLASS(RbUpdateReceiver)
public:
    // The sender must not be null.
    RbUpdateReceiver(RbUpdateSender* sender, int deleteWithSender);
    ~RbUpdateReceiver() override;
    RbUpdateReceiver(const RbUpdateReceiver&) = delete;
    RbUpdateReceiver& operator=(const RbUpdateReceiver&) = delete;

    // Both run on the reporting thread with the sender's lock held.
    virtual void OnUpdateReceived(RbUpdateMessage* message);
    virtual void OnUpdateReceived(int code);

    // Called by the sender's destructor.
    void OnDestroySender();

protected:
    // Not yet registered: a derived class that reports from other threads
    // registers with AttachTo once it is complete, so that no report reaches
    // it half built.
    explicit RbUpdateReceiver(int deleteWithSender);
    void AttachTo(RbUpdateSender* sender);
    // Unregisters, if still attached; a derived class that must not be
    // reached while it is torn down calls it first in its destructor.
    void Detach();

    RbUpdateSender* m_pSender = nullptr;  // null once detached

private:
    int m_deleteWithSender;
};
