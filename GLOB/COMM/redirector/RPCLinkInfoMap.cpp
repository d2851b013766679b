#include "COMM/redirector/RPCLinkInfoMap.h"

#include "COMM/core/Timing.h"

#include <algorithm>
#include <iterator>

using LinkMapGuard = std::lock_guard<std::mutex>;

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
    m_Routes[key] = {key, otherId, conn, comm::Now()};
}

bool CRPCLinkInfoMap::RemoveKey(WORD key)
{
    LinkMapGuard guard(m_Lock);
    return m_Routes.erase(key) != 0;
}

bool CRPCLinkInfoMap::Take(WORD key, RPCLinkInfoTp& info)
{
    LinkMapGuard guard(m_Lock);
    auto it = m_Routes.find(key);
    if (it == m_Routes.end())
        return false;
    info = it->second;
    m_Routes.erase(it);
    return true;
}

void CRPCLinkInfoMap::RemoveAll()
{
    LinkMapGuard guard(m_Lock);
    m_Routes.clear();
}

std::map<WORD, RPCLinkInfoTp> CRPCLinkInfoMap::TakeAll()
{
    std::map<WORD, RPCLinkInfoTp> routes;
    LinkMapGuard guard(m_Lock);
    routes.swap(m_Routes);
    return routes;
}

bool CRPCLinkInfoMap::FindByOther(WORD otherId, const CRedirConnection* conn, WORD& key) const
{
    LinkMapGuard guard(m_Lock);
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
    std::erase_if(m_Routes, [&](const auto& entry) { return comm::Elapsed(entry.second.tick) > ageMs; });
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
