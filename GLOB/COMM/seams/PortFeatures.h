#pragma once

#include "COMM/core/CommTypes.h"
#include "PLATFORM/Export.h"

// Features of particular ports that protocols ask for by casting their port.

// The Profibus DP port: the slave's current output data.
class ZEB_EXPORT COutDataSource {
public:
    virtual DWORD GetOutData(BYTE slave, void* buf, WORD& len) = 0;

protected:
    ~COutDataSource() = default;
};

// The modem port: whether the line runs over ISDN.
class ZEB_EXPORT CIsdnLineQuery {
public:
    virtual bool ConnectedToISDN() = 0;

protected:
    ~CIsdnLineQuery() = default;
};

// Serial ports: wake the port thread on any received character.
class ZEB_EXPORT CAnyCharTrigger {
public:
    virtual void TriggerOnAnyChar() = 0;

protected:
    ~CAnyCharTrigger() = default;
};
