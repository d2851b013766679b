#pragma once

#include "PLATFORM/Export.h"

class CConnection;

// The table of device connections shared with redirector clients; the
// redirector installs its own (CConnection::SetSharedDeviceTable).
class ZEB_EXPORT CSharedDeviceTable {
public:
    virtual void Add(int protocolId, int key, CConnection* conn) = 0;
    virtual void RemoveConn(CConnection* conn) = 0;

protected:
    ~CSharedDeviceTable() = default;
};
