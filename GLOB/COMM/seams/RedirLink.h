#pragma once

#include "COMM/core/CommTypes.h"
#include "COMM/jobs/JobHndl.h"
#include "PLATFORM/Export.h"

#include <cstdint>

class CConnection;
struct CommResTp;
struct WndMsgTp;

// What the core calls on a redirector connection. The redirector's connection
// derives from CConnection and from this; the core keeps CConnection*, checks
// it with CConnection::ConnValid and then casts.
class ZEB_EXPORT CRedirLink {
public:
    enum NotificationKind : WORD {
        kLineClosed = 1,  // value: the receiver's value; value64: the line code
        kProgress = 4,    // value: received << 16 | notify id; value64: the sent value
    };

    virtual DWORD StartPTDevJob(void* request, DWORD length, const char* fileName, CommResTp& res,
                                DWORD timeout, WndMsgTp* progress, int remoteProtocolId,
                                int deviceAddress, int portAddress) = 0;
    virtual DWORD CancelRPC(JobHndlTp h) = 0;
    virtual bool DataTransferStarted() = 0;
    virtual DWORD RegisterSharedDevice(CConnection* conn, int deviceId) = 0;
    virtual void UnregisterSharedDevice(CConnection* conn) = 0;
    // 0 or the queueing code; the core ignores it.
    virtual DWORD SendNotification(WORD kind, DWORD value, uint64_t value64) = 0;

protected:
    ~CRedirLink() = default;
};
