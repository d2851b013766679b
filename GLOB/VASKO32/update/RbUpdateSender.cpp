/*
 * Distributes a report by walking a list of raw receiver pointers under a recursive mutex.
 * ReportUpdate wraps its argument in a lambda for Report. Report and the destructor both walk
 * inside a WalkScope, whose depth tells the removal methods whether they may erase an entry or
 * must only clear it.
 */
#include "VASKO32/update/RbUpdateSender.h"

#include "VASKO32/log/Log.h"
#include "VASKO32/update/LogAddress.h"
#include "VASKO32/update/RbUpdateReceiver.h"

#include <algorithm>

ZEB_IMPLEMENT_DYNAMIC(RbUpdateSender, CObject)

using vasko32::detail::LogAddress;

// Marks a walk over the list; the outermost one drops the cleared entries.
class RbUpdateSender::WalkScope {
public:
    explicit WalkScope(RbUpdateSender& sender) : m_sender(sender) { ++m_sender.m_walkDepth; }
    ~WalkScope()
    {
        // Only at depth 0: a nested report that ends at depth 1 must not shift entries under the
        // outer loop's index.
        if (--m_sender.m_walkDepth == 0)
            std::erase(m_sender.m_receivers, nullptr);
    }
    WalkScope(const WalkScope&) = delete;
    WalkScope& operator=(const WalkScope&) = delete;

private:
    RbUpdateSender& m_sender;
};

RbUpdateSender::RbUpdateSender(CObject* master) : m_master(master)
{
}

RbUpdateSender::~RbUpdateSender()
{
    std::lock_guard lock(m_mutex);
    {
        WalkScope walk(*this);
        // By index and to the current end: receivers that delete themselves
        // clear their entry, and any added on the way are detached as well.
        for (size_t i = 0; i < m_receivers.size(); ++i)
            if (RbUpdateReceiver* receiver = m_receivers[i])
                receiver->OnDestroySender();
    }
    m_receivers.clear();
}

void RbUpdateSender::AddReceiver(RbUpdateReceiver* receiver)
{
    vasko32::LogMsgLn("Add Receiver: %" PRIxPTR " in Sender %" PRIxPTR, LogAddress(receiver),
                      LogAddress(this));
    std::lock_guard lock(m_mutex);
    m_receivers.push_back(receiver);
}

void RbUpdateSender::DeleteReceiver(RbUpdateReceiver* receiver)
{
    std::lock_guard lock(m_mutex);
    const auto entry = std::find(m_receivers.begin(), m_receivers.end(), receiver);
    vasko32::LogMsgLn("Delete Receiver: %" PRIxPTR " in Sender %" PRIxPTR, LogAddress(receiver),
                      LogAddress(this));
    if (entry == m_receivers.end())
        return;
    // With A, B and C listed and A deleted during its own call, erasing would move B to index 0
    // and the loop would go on with C; clearing keeps B at index 1.
    if (m_walkDepth > 0)
        *entry = nullptr;
    else
        m_receivers.erase(entry);
}

void RbUpdateSender::RemoveReceiver(RbUpdateReceiver* receiver)
{
    std::lock_guard lock(m_mutex);
    DeleteReceiver(receiver);
    if (m_walkDepth > 0)
        std::replace(m_receivers.begin(), m_receivers.end(), receiver,
                     static_cast<RbUpdateReceiver*>(nullptr));
    else
        std::erase(m_receivers, receiver);
}

template <class Call>
void RbUpdateSender::Report(Call call)
{
    std::lock_guard lock(m_mutex);
    // Declared after the lock, so its destructor drops the cleared entries while the lock is still
    // held.
    WalkScope walk(*this);
    // The list cannot shrink below this count during the loop, since removals only clear entries
    // while a walk runs. Indexing also survives a push_back that reallocates the vector.
    const size_t count = m_receivers.size();
    for (size_t i = 0; i < count; ++i)
        if (RbUpdateReceiver* receiver = m_receivers[i])
            call(receiver);
}

void RbUpdateSender::ReportUpdate(int code)
{
    Report([code](RbUpdateReceiver* receiver) { receiver->OnUpdateReceived(code); });
}

void RbUpdateSender::ReportUpdate(RbUpdateMessage* message)
{
    Report([message](RbUpdateReceiver* receiver) { receiver->OnUpdateReceived(message); });
}
