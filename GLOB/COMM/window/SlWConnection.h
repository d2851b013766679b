#pragma once

#include "COMM/connections/Connection.h"
#include "COMM/jobs/Job.h"

#include <memory>

class CSlWOvArray;
class CSlWOverlapped;

// A connection that owns a ring of send slots, for protocols that send
// several telegrams before the first answer.
class ZEB_EXPORT CSlWConnection : public CConnection {
public:
    CSlWConnection();

    using CConnection::Init;
    // Init, then the port's buffer sizes and a ring of slotCount slots.
    DWORD Init(CPort* port, CProtocol* protocol, int deviceAddress, int portAddress, DWORD slotCount,
               DWORD inputSize, DWORD outputSize);
    CSlWOvArray* Ring() const { return m_pRing.get(); }

protected:
    ~CSlWConnection() override;

    std::unique_ptr<CSlWOvArray> m_pRing;
};

// A job that keeps track of its outstanding writes and collects them in ring
// order, so that a slot is reused only after every earlier write completed.
class ZEB_EXPORT CSlWJob : public CJob {
public:
    explicit CSlWJob(bool jobFlag);
    ~CSlWJob() override;

    // True once every outstanding write has completed (with any result);
    // false when ms passed or the job was cancelled first.
    bool WaitForOutstandingWrites(DWORD ms);

protected:
    DWORD m_DerivedWord = 0;
    int m_Outstanding = 0;
    CSlWOvArray* m_pRing = nullptr;
    CSlWOverlapped* m_pCurSlot = nullptr;
    int m_CurIndex = 0;
};
