/*
 * Sets up connections that own a ring of send slots, and lets a job collect its outstanding writes
 * in the order of that ring. A connection builds the ring in Init; a job works through its own
 * pointer to a ring, starting at its current slot and advancing as writes complete. The job's
 * destructor recycles the ring with its buffers.
 */
#include "COMM/window/SlWConnection.h"

#include "COMM/core/CommResults.h"
#include "COMM/core/Timing.h"
#include "COMM/ports/Port.h"
#include "COMM/window/SlWOverlapped.h"

using namespace comm;

CSlWConnection::CSlWConnection() = default;

CSlWConnection::~CSlWConnection() = default;

DWORD CSlWConnection::Init(CPort* port, CProtocol* protocol, int deviceAddress, int portAddress, DWORD slotCount,
                           DWORD inputSize, DWORD outputSize)
{
    // Not the virtual one: a subclass whose Init runs this would recurse.
    const DWORD result = CConnection::Init(port, protocol, deviceAddress, portAddress);
    if (result != kOk)
        return result;
    // The port takes the output size first, the reverse of this method's parameter order.
    port->SetBufferSizes(int(outputSize), int(inputSize));
    m_pRing = std::make_unique<CSlWOvArray>(port, slotCount);
    return kOk;
}

CSlWJob::CSlWJob(bool jobFlag) : CJob(jobFlag) {}

CSlWJob::~CSlWJob()
{
    if (m_pRing)
        m_pRing->RecycleAll(true);
}

// The time limit covers all writes together: with ms = 1000, a first write that took 300 ms leaves
// 700 ms for the rest. On a false return the slot and count stay as they are, so a later call
// resumes there.
bool CSlWJob::WaitForOutstandingWrites(DWORD ms)
{
    if (m_Outstanding == 0)
        return true;
    const DWORD start = Now();
    while (m_Outstanding > 0 && m_pCurSlot) {
        DWORD bytes = 0;
        while (m_pCurSlot->GetResult(bytes, 0) == kIoPending) {
            const DWORD elapsed = Elapsed(start);
            if (elapsed >= ms)
                return false;
            m_pPort->WaitForPortEv(ms - elapsed, m_pCurSlot, nullptr);
            if (CancelRequested())
                return false;
        }
        --m_Outstanding;
        m_pCurSlot->Recycle(true);
        if (m_Outstanding > 0 && m_pRing && m_pRing->Count() > 0) {
            // Wraps at the end of the ring: with 4 slots, index 3 is followed by 0.
            m_CurIndex = int((DWORD(m_CurIndex) + 1) % m_pRing->Count());
            m_pCurSlot = m_pRing->Slot(m_CurIndex);
        } else {
            m_pCurSlot = nullptr;
        }
    }
    return m_Outstanding == 0;
}
