/*
 * Holds the server's port entries and takes them through arming, accepting, polling, resetting and
 * removal. The server thread calls NextEndedArm, AcceptCalls and PollEntries in each pass; entries
 * whose line broke come back through ResetEntry or Remove. The lock covers changes to the list and
 * to the 16-bit client mark, while the server thread's own lookups mostly go without it. It is
 * recursive because RemoveAll calls Remove, which calls ClearMark, and each takes it.
 */
#include "COMMSRV/server/RedirPorts.h"

#include "COMM/config/PropertyMap.h"
#include "COMM/ports/Port.h"
#include "COMM/redirector/RedirConnection.h"
#include "COMMSRV/client16/ObjectMap.h"
#include "COMMSRV/server/SrvTicks.h"
#include "WVS/log/Log.h"
#include "WVS/memory/GlbMem.h"

#include <algorithm>

using namespace comm;

namespace commsrv {

using Guard = std::lock_guard<std::recursive_mutex>;

CRedirPorts::CRedirPorts(CObjectMap& objects) : m_Objects(objects) {}

CRedirPorts::~CRedirPorts()
{
    RemoveAll();
}

void CRedirPorts::RemoveAll()
{
    Guard guard(m_Lock);
    while (!m_Entries.empty())
        Remove(m_Entries.back().get());
}

DWORD CRedirPorts::Add(const std::string& text, CEvent* event, CRPEntry::Kind kind, CRedirConnection* owner,
                       CRPEntry*& entry)
{
    entry = nullptr;
    std::string name, config;
    ParsePortAndConfig(text.c_str(), name, config);
    CPort* port = nullptr;
    if (DWORD err = CPort::CreateAndInitPort(name.c_str(), config.c_str(), port))
        return err;
    return Add(text, std::unique_ptr<CPort>(port), event, kind, owner, entry);
}

DWORD CRedirPorts::Add(const std::string& text, std::unique_ptr<CPort> port, CEvent* event, CRPEntry::Kind kind,
                       CRedirConnection* owner, CRPEntry*& entry)
{
    entry = nullptr;
    auto made = std::make_unique<CRPEntry>(text, std::move(port), event, kind, owner);
    // The entry joins the list only after its arm has started and not failed at once; on an error
    // it is destroyed here together with its port. An outcome taken here is not reported again by
    // NextEndedArm.
    if (DWORD err = made->InitiateWaitForCall())
        return err;
    // A port that waits at once (the system port's own socket) is armed now.
    if (DWORD result = kOk; made->ArmEnded(result) && result != kOk)
        return result;
    entry = made.get();
    Guard guard(m_Lock);
    m_Entries.push_back(std::move(made));
    return kOk;
}

void CRedirPorts::Remove(CRPEntry* entry)
{
    std::unique_ptr<CRPEntry> removed;
    {
        Guard guard(m_Lock);
        auto it = std::find_if(m_Entries.begin(), m_Entries.end(), [&](auto& e) { return e.get() == entry; });
        if (it == m_Entries.end())
            return;
        // With four entries and m_LastPolled 2, removing index 1 lowers it to 1, so the next poll
        // starts at index 2, the former 3.
        const size_t index = size_t(it - m_Entries.begin());
        ForgetRepliesTo(entry->Connection());
        removed = std::move(*it);
        m_Entries.erase(it);
        // The entry after the removed one is polled next, as it would have been.
        if (index <= m_LastPolled && m_LastPolled > 0)
            --m_LastPolled;
        ClearMark(entry);
    }
    // Destroyed after the inner guard is released, so closing the port does not keep Count
    // waiting, except under RemoveAll, which holds the lock throughout.
    removed.reset();
}

// Must run before conn is destroyed: an arm that ends later would otherwise send its reply through
// the owner pointer. Id 0 makes TakeArmOutcomes skip the reply.
void CRedirPorts::ForgetRepliesTo(const CRedirConnection* conn)
{
    if (!conn)
        return;
    for (auto& entry : m_Entries)
        if (entry->Owner() == conn)
            entry->SetReplyId(0);
}

void CRedirPorts::ClearMark(CRPEntry* entry)
{
    Guard guard(m_Lock);
    entry->SetMarked(false);
    if (m_p16BitClient != entry)
        return;
    m_p16BitClient = nullptr;
    m_Objects.CloseAll();
}

CRPEntry* CRedirPorts::AcceptCalls()
{
    for (auto& entry : m_Entries) {
        if (entry->Connection())
            continue;
        bool accepted = false;
        // The code is dropped here because the entry keeps it for LostCall and CallRefused.
        entry->AcceptCall(accepted);
        if (accepted)
            return entry.get();
        // Reached when the close could not be started; an entry that is closing is armed by
        // NextEndedArm instead.
        if (entry->GetKind() == CRPEntry::kClientPort && entry->CallRefused() && !entry->Closing())
            Rearm(entry.get());
    }
    return nullptr;
}

CRPEntry* CRedirPorts::PollEntries(DWORD& lineCode, WORD& id, std::unique_ptr<CGlbMem>& request)
{
    lineCode = kOk;
    id = 0;
    request.reset();
    const size_t n = m_Entries.size();
    for (size_t k = 1; k <= n; ++k) {
        // Starts behind the last served entry and ends with it: with three entries and
        // m_LastPolled 1 the order is 2, 0, 1, so a busy client cannot starve the others.
        const size_t index = (m_LastPolled + k) % n;
        CRPEntry* entry = m_Entries[index].get();
        if (!entry->Connection())
            continue;
        lineCode = entry->Connection()->GetRequestToProcess(id, request);
        if (lineCode != kOk || id != 0) {
            m_LastPolled = index;
            return entry;
        }
    }
    lineCode = kOk;
    return nullptr;
}

CRPEntry* CRedirPorts::NextEndedArm(DWORD& result)
{
    for (auto& entry : m_Entries) {
        // The close is looked at first, so a port that waits at once reports its new arm in the
        // same call.
        if (entry->CloseEnded())
            Rearm(entry.get());
        if (entry->ArmEnded(result))
            return entry.get();
    }
    return nullptr;
}

DWORD CRedirPorts::ArmWaitMs(DWORD cap) const
{
    for (auto& entry : m_Entries)
        cap = entry->ArmWaitMs(cap);
    return cap;
}

bool CRedirPorts::IsEntryConnection(const CRedirConnection* conn, const CRPEntry* except)
{
    // A null conn must not match, since entries without a call have a null connection.
    return conn && std::any_of(m_Entries.begin(), m_Entries.end(), [&](auto& e) {
               return e.get() != except && e->Connection() == conn;
           });
}

CRPEntry* CRedirPorts::FindOrphanEntry()
{
    for (auto& entry : m_Entries)
        if (entry->Owner() && !IsEntryConnection(entry->Owner(), entry.get()))
            return entry.get();
    return nullptr;
}

void CRedirPorts::RemoveOwnedBy(const CRedirConnection* conn)
{
    if (!conn)
        return;
    // Runs backwards so that an erase does not shift the entries still to be visited.
    for (size_t k = m_Entries.size(); k > 0; --k) {
        if (m_Entries[k - 1]->Owner() == conn)
            Remove(m_Entries[k - 1].get());
    }
}

void CRedirPorts::ResetEntry(CRPEntry* entry)
{
    // Comes first because closing the line clears the entry's connection pointer, and the replies
    // could no longer be matched.
    ForgetRepliesTo(entry->Connection());
    if (entry->CloseAfterLineBreak())
        ClearMark(entry);
    if (!entry->Closing())
        Rearm(entry);
}

void CRedirPorts::Rearm(CRPEntry* entry)
{
    // The error is not returned; RearmFailedWaits uses the noted time to space its next try.
    if (entry->InitiateWaitForCall() != kOk)
        entry->SetRetryTime(StoredNow());
}

void CRedirPorts::IncreaseShutdownTimeout(CRedirConnection* conn)
{
    for (auto& entry : m_Entries) {
        if (entry->Connection() == conn) {
            // RemoveIdleEntry measures idleness from this time, so a keep-alive starts its 599999
            // ms afresh.
            entry->SetConnectTime(StoredNow());
            return;
        }
    }
    zebutil::LogErr("CRedirPorts::IncreaseShutdownTimeout - RedirConn not found.");
}

void CRedirPorts::Set16BitClient(CRedirConnection* conn)
{
    Guard guard(m_Lock);
    // The first client to ask keeps the mark until ClearMark; later requests are ignored. A marked
    // entry is exempt from idle removal.
    if (m_p16BitClient)
        return;
    for (auto& entry : m_Entries) {
        if (entry->Connection() == conn) {
            entry->SetMarked(true);
            m_p16BitClient = entry.get();
            return;
        }
    }
}

CRedirConnection* CRedirPorts::Client16Connection()
{
    Guard guard(m_Lock);
    return m_p16BitClient ? m_p16BitClient->Connection() : nullptr;
}

CRPEntry* CRedirPorts::FindById(DWORD id)
{
    for (auto& entry : m_Entries)
        if (entry->Id() == id)
            return entry.get();
    return nullptr;
}

size_t CRedirPorts::Count()
{
    Guard guard(m_Lock);
    return m_Entries.size();
}

}  // namespace commsrv
