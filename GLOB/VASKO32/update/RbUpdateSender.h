#pragma once

#include "PLATFORM/Export.h"
#include "PLATFORM/archive/Object.h"

#include <mutex>
#include <vector>

class RbUpdateMessage;
class RbUpdateReceiver;

// Reports updates to its receivers, in the order they registered. The lock is
// re-entrant: a receiver may report again, or add and delete receivers of this
// sender, from inside a report on the reporting thread. A receiver deleted
// during a report is not called afterwards; one added is first called by the
// next report. Receivers are not owned.
class ZEB_EXPORT RbUpdateSender : public CObject {
    ZEB_DECLARE_CLASS(RbUpdateSender)
public:
    explicit RbUpdateSender(CObject* master);
    // Detaches every receiver, or deletes those that go with their sender.
    // Must not run while another thread reports through this sender.
    ~RbUpdateSender() override;
    RbUpdateSender(const RbUpdateSender&) = delete;
    RbUpdateSender& operator=(const RbUpdateSender&) = delete;

    // No test for duplicates: a receiver added twice is called twice.
    void AddReceiver(RbUpdateReceiver* receiver);
    // Removes the first entry of that receiver only.
    void DeleteReceiver(RbUpdateReceiver* receiver);

    void ReportUpdate(int code);
    void ReportUpdate(RbUpdateMessage* message);

protected:
    CObject* GetMasterObject() const { return m_master; }

private:
    friend class RbUpdateLink;      // forwards the master object; disconnects under the lock
    friend class RbUpdateReceiver;  // removes itself on destruction

    class WalkScope;

    // Calls every receiver registered before the walk began, holding the lock.
    template <class Call>
    void Report(Call call);
    // DeleteReceiver, then any further entries of that receiver, so that a
    // receiver registered twice leaves nothing behind when it is destroyed.
    void RemoveReceiver(RbUpdateReceiver* receiver);

    CObject* m_master;
    // Entries deleted while a walk is running are cleared (null), not erased,
    // so that the walk neither skips nor calls a deleted receiver.
    std::vector<RbUpdateReceiver*> m_receivers;
    int m_walkDepth = 0;
    std::recursive_mutex m_mutex;
};
