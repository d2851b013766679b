/*
 * Carries one overlapped send from its start to a stored result. Send passes the record to the
 * port, the write queue reports through BeginIo and CompleteIo, and GetResult turns that report
 * into a final code and byte count. The record's lock guards both sets of result fields, but is
 * not held across the port's Send or WaitForWrites.
 */
#include "COMM/ports/Overlapped.h"

#include "COMM/core/CommResults.h"
#include "COMM/ports/Port.h"

#include <mutex>

using namespace comm;

COverlapped::COverlapped(int handle) : m_Handle(handle) {}

COverlapped::COverlapped(CPort* port) : m_pPort(port)
{
    if (port)
        m_Handle = port->ConvertToHndl();
}

COverlapped::~COverlapped()
{
    // The write queue calls back into records, so it must drop this one while the members still
    // exist.
    if (m_pPort)
        m_pPort->WriteQueue().Forget(this);
}

void COverlapped::Recycle()
{
    std::lock_guard guard(m_Lock);
    m_Event.ResetEvent();
    m_pPending = nullptr;
    m_Completed = false;
    m_Count = 0;
    m_Result = 0;
    m_IoPending = false;
    m_IoResult = 0;
    m_IoCount = 0;
    m_User = 0;
}

DWORD COverlapped::Send(void* data, DWORD len, DWORD& sent, int value)
{
    if (!m_pPort)
        return kWrongState;
    // Called unlocked, because BeginIo and CompleteIo take the same lock.
    const DWORD result = m_pPort->Send(data, len, sent, this, value);
    std::lock_guard guard(m_Lock);
    if (result == kIoPending)
        m_pPending = data;
    m_Count = sent;
    m_Result = result;
    m_Completed = result != kIoPending;
    return result;
}

void COverlapped::BeginIo()
{
    std::lock_guard guard(m_Lock);
    m_IoPending = true;
    m_IoResult = kIoPending;
    m_IoCount = 0;
    m_Event.ResetEvent();
}

void COverlapped::CompleteIo(DWORD result, DWORD count)
{
    {
        std::lock_guard guard(m_Lock);
        m_IoPending = false;
        m_IoResult = result;
        m_IoCount = count;
    }
    // The result is stored before the event is set, so a woken waiter finds it complete.
    m_Event.SetEvent();
}

DWORD COverlapped::GetResult(DWORD& bytes, int wait)
{
    {
        std::lock_guard guard(m_Lock);
        if (m_Completed) {
            bytes = m_Result == kOk ? m_Count : 0;
            return m_Result;
        }
    }
    // Waiting drains the queue; no lock of the record is held meanwhile.
    if (wait && m_pPort)
        m_pPort->WaitForWrites(this);

    std::lock_guard guard(m_Lock);
    bytes = 0;
    if (m_IoPending)
        return kIoPending;
    const bool wasSend = m_pPending != nullptr;
    m_pPending = nullptr;
    // Fixes the outcome: later calls return it from the first block.
    m_Completed = true;
    if (m_IoResult == kOk) {
        bytes = m_IoCount;
        m_Count = m_IoCount;
        m_Result = kOk;
        return kOk;
    }
    // An abort keeps its code; another failure takes the line's own code if there is one, else a
    // general one.
    DWORD result = m_IoResult;
    if (result != kIoAborted) {
        result = wasSend ? kOverlappedSendFailed : kOverlappedFailed;
        DWORD code = 0;
        if (m_pPort && m_pPort->LineBroken(code))
            result = code;
    }
    m_Count = 0;
    m_Result = result;
    return result;
}
