#pragma once

#include "COMM/core/CommTypes.h"
#include "PLATFORM/Export.h"

class CConnection;

// The table of device connections shared with redirector clients; the
// redirector installs its own (CConnection::SetSharedDeviceTable).
class ZEB_EXPORT CSharedDeviceTable {
public:
    // 0, or a code when the pair was there already (the entry is added all the same).
    virtual DWORD Add(int protocolId, int key, CConnection* conn) = 0;
    virtual void RemoveConn(CConnection* conn) = 0;

protected:
    ~CSharedDeviceTable() = default;
};
