/*
 * Maps targets, given by id and key, to the connections that reach them, in a list searched from
 * the front. Duplicates are kept, so the oldest match wins in Find and goes first in the removals
 * built on RemoveFirst. Connections are only pointed to, so RemoveConn has to run before one is
 * deleted.
 */
#include "COMM/redirector/RedirConnTable.h"

#include "COMM/core/CommResults.h"
#include "COMM/redirector/RedirResults.h"

#include <algorithm>
#include <atomic>

using namespace comm;

namespace {

// Entry ids run 1 ... 65535 across all tables.
WORD NextEntryId()
{
    static std::atomic<WORD> counter{0};
    WORD id = 0;
    // At 65535 the increment wraps to 0, which is skipped, and the second draw gives 1.
    while (id == 0)
        id = WORD(counter.fetch_add(1) + 1);
    return id;
}

}  // namespace

using Guard = std::lock_guard<std::recursive_mutex>;

DWORD CRedirConnTable::Add(int targetId, int key, CConnection* conn)
{
    if (targetId == kServerTarget)
        return kOk;
    Guard guard(m_Lock);
    const DWORD k = DWORD(key);
    bool duplicate = std::any_of(m_Entries.begin(), m_Entries.end(),
                                 [&](const RedirEntryTp& e) { return e.targetId == targetId && e.key == k; });
    // Added even when the pair exists: the result only reports it, and Find goes on returning the
    // earlier entry until that one is removed.
    m_Entries.push_back({NextEntryId(), targetId, k, conn});
    return duplicate ? kRedirDuplicateShare : kOk;
}

CConnection* CRedirConnTable::Find(int targetId, DWORD key) const
{
    Guard guard(m_Lock);
    for (const RedirEntryTp& e : m_Entries)
        if (e.targetId == targetId && (key == 0 || e.key == key))
            return e.conn;
    return nullptr;
}

bool CRedirConnTable::FindById(WORD entryId, RedirEntryTp& entry) const
{
    Guard guard(m_Lock);
    for (const RedirEntryTp& e : m_Entries)
        if (e.entryId == entryId) {
            entry = e;
            return true;
        }
    return false;
}

bool CRedirConnTable::RemoveFirst(const std::function<bool(const RedirEntryTp&)>& match)
{
    Guard guard(m_Lock);
    auto it = std::find_if(m_Entries.begin(), m_Entries.end(), match);
    if (it == m_Entries.end())
        return false;
    m_Entries.erase(it);
    return true;
}

bool CRedirConnTable::RemoveById(WORD entryId)
{
    return RemoveFirst([&](const RedirEntryTp& e) { return e.entryId == entryId; });
}

bool CRedirConnTable::Remove(int targetId, DWORD key)
{
    // Key 0 is compared like any other value here, while Find takes it as any key.
    return RemoveFirst([&](const RedirEntryTp& e) { return e.targetId == targetId && e.key == key; });
}

bool CRedirConnTable::Remove(int targetId, DWORD key, CConnection* conn)
{
    return RemoveFirst(
        [&](const RedirEntryTp& e) { return e.targetId == targetId && e.key == key && e.conn == conn; });
}

void CRedirConnTable::RemoveConn(CConnection* conn)
{
    Guard guard(m_Lock);
    std::erase_if(m_Entries, [&](const RedirEntryTp& e) { return e.conn == conn; });
}

void CRedirConnTable::RemoveAllOf(const CRedirConnTable& other)
{
    // Erasing from the same list that the loop below walks would invalidate its iterators.
    if (&other == this)
        return;
    Guard otherGuard(other.m_Lock);
    Guard guard(m_Lock);
    // Compares connections only, so entries here go even when their id or key is not in the other
    // table.
    for (const RedirEntryTp& o : other.m_Entries)
        std::erase_if(m_Entries, [&](const RedirEntryTp& e) { return e.conn == o.conn; });
}

std::vector<RedirEntryTp> CRedirConnTable::Entries() const
{
    Guard guard(m_Lock);
    return m_Entries;
}

bool CRedirConnTable::IsEmpty() const
{
    Guard guard(m_Lock);
    return m_Entries.empty();
}
