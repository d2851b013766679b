/*
 * Keeps the routes of requests and replies in an ordered map behind one mutex and ties every entry
 * to a hold on its key id in CRPCRequest. A new key takes the hold; whichever way the entry leaves
 * the map, the hold is given back once. Lookups copy their result out, so no caller keeps a
 * reference into the map after the lock is gone.
 */
#include "COMM/redirector/RPCLinkInfoMap.h"

#include "COMM/core/Timing.h"
#include "COMM/redirector/RPCRequest.h"

#include <algorithm>
#include <iterator>

using LinkMapGuard = std::lock_guard<std::mutex>;

namespace {

// Takes no lock and leaves the map as it is: the caller must drop the entries afterwards, or their
// ids would be released twice.
void ReleaseKeys(const std::map<WORD, RPCLinkInfoTp>& routes)
{
    for (const auto& entry : routes)
        CRPCRequest::ReleaseID(entry.first);
}

}  // namespace

CRPCLinkInfoMap::~CRPCLinkInfoMap()
{
    ReleaseKeys(m_Routes);
}

bool CRPCLinkInfoMap::Lookup(WORD key, RPCLinkInfoTp& info) const
{
    LinkMapGuard guard(m_Lock);
    auto it = m_Routes.find(key);
    if (it == m_Routes.end())
        return false;
    info = it->second;
    return true;
}

void CRPCLinkInfoMap::SetAt(WORD key, WORD otherId, CRedirConnection* conn)
{
    LinkMapGuard guard(m_Lock);
    // insert_or_assign returns true only for a new key. Setting key 5 twice therefore takes one
    // hold, which matches the single release when the route goes.
    if (m_Routes.insert_or_assign(key, RPCLinkInfoTp{key, otherId, conn, comm::Now()}).second)
        CRPCRequest::HoldID(key);
}

bool CRPCLinkInfoMap::RemoveKey(WORD key)
{
    LinkMapGuard guard(m_Lock);
    if (m_Routes.erase(key) == 0)
        return false;
    CRPCRequest::ReleaseID(key);
    return true;
}

bool CRPCLinkInfoMap::RemoveKeyOver(WORD key, const CRedirConnection* conn)
{
    LinkMapGuard guard(m_Lock);
    auto it = m_Routes.find(key);
    if (it == m_Routes.end() || it->second.conn != conn)
        return false;
    m_Routes.erase(it);
    CRPCRequest::ReleaseID(key);
    return true;
}

bool CRPCLinkInfoMap::Take(WORD key, RPCLinkInfoTp& info)
{
    LinkMapGuard guard(m_Lock);
    auto it = m_Routes.find(key);
    if (it == m_Routes.end())
        return false;
    info = it->second;
    m_Routes.erase(it);
    CRPCRequest::ReleaseID(key);
    return true;
}

void CRPCLinkInfoMap::RemoveAll()
{
    LinkMapGuard guard(m_Lock);
    ReleaseKeys(m_Routes);
    m_Routes.clear();
}

std::map<WORD, RPCLinkInfoTp> CRPCLinkInfoMap::TakeAll()
{
    std::map<WORD, RPCLinkInfoTp> routes;
    LinkMapGuard guard(m_Lock);
    // The ids are released here although the routes live on in the result, so the returned keys
    // are no longer held.
    routes.swap(m_Routes);
    ReleaseKeys(routes);
    return routes;
}

bool CRPCLinkInfoMap::FindByOther(WORD otherId, const CRedirConnection* conn, WORD& key) const
{
    LinkMapGuard guard(m_Lock);
    // The map is ordered, so the lowest matching key wins.
    for (const auto& [k, route] : m_Routes)
        if (route.otherId == otherId && route.conn == conn) {
            key = k;
            return true;
        }
    return false;
}

void CRPCLinkInfoMap::Purge(DWORD ageMs)
{
    LinkMapGuard guard(m_Lock);
    std::erase_if(m_Routes, [&](const auto& entry) {
        // A route exactly ageMs old stays.
        if (comm::Elapsed(entry.second.tick) <= ageMs)
            return false;
        CRPCRequest::ReleaseID(entry.first);
        return true;
    });
}

bool CRPCLinkInfoMap::IsEmpty() const
{
    LinkMapGuard guard(m_Lock);
    return m_Routes.empty();
}

bool CRPCLinkInfoMap::HasRouteOver(const CRedirConnection* conn) const
{
    LinkMapGuard guard(m_Lock);
    return std::any_of(m_Routes.begin(), m_Routes.end(), [&](const auto& route) { return route.second.conn == conn; });
}

size_t CRPCLinkInfoMap::GetCount() const
{
    LinkMapGuard guard(m_Lock);
    return m_Routes.size();
}
