#pragma once

#include "COMM/core/CommTypes.h"
#include "PLATFORM/Export.h"

#include <map>
#include <mutex>

class CRedirConnection;

// A route: under which id (other id) and over which connection (none: the
// map's own) a request or its reply travels on.
struct RPCLinkInfoTp {
    WORD keyId = 0;
    WORD otherId = 0;
    CRedirConnection* conn = nullptr;  // not owned
    DWORD tick = 0;                    // when the route was made
};

// Routes keyed by a request id of this process, each holding its key id
// while it lives. The port thread and the application's SendReply use it, so
// it locks itself.
class ZEB_EXPORT CRPCLinkInfoMap {
public:
    CRPCLinkInfoMap() = default;
    ~CRPCLinkInfoMap();
    CRPCLinkInfoMap(const CRPCLinkInfoMap&) = delete;
    CRPCLinkInfoMap& operator=(const CRPCLinkInfoMap&) = delete;

    bool Lookup(WORD key, RPCLinkInfoTp& info) const;
    // Stores the route made now.
    void SetAt(WORD key, WORD otherId, CRedirConnection* conn);
    bool RemoveKey(WORD key);
    // Removes the route of key only when it leads over conn.
    bool RemoveKeyOver(WORD key, const CRedirConnection* conn);
    // Looks the route up and removes it in one step.
    bool Take(WORD key, RPCLinkInfoTp& info);
    void RemoveAll();
    // Removes every route and returns them (by key).
    std::map<WORD, RPCLinkInfoTp> TakeAll();
    // The key of the first route with that other id and connection.
    bool FindByOther(WORD otherId, const CRedirConnection* conn, WORD& key) const;
    // Drops routes made more than ageMs ago.
    void Purge(DWORD ageMs);

    bool IsEmpty() const;
    size_t GetCount() const;
    // Whether a route leads over conn (null: the map's own).
    bool HasRouteOver(const CRedirConnection* conn) const;

private:
    mutable std::mutex m_Lock;
    std::map<WORD, RPCLinkInfoTp> m_Routes;
};
