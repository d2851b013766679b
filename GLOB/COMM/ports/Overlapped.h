#pragma once

#include "COMM/core/CommTypes.h"
#include "PLATFORM/Export.h"
#include "PLATFORM/sync/CriticalSection.h"
#include "PLATFORM/sync/Event.h"

#include <cstdint>

class CPort;

// The record of one overlapped send: its own manual-reset event, the owning
// port and the stored result of its last operation.
class ZEB_EXPORT COverlapped {
public:
    explicit COverlapped(int handle);
    explicit COverlapped(CPort* port);
    ~COverlapped();
    COverlapped(const COverlapped&) = delete;
    COverlapped& operator=(const COverlapped&) = delete;

    // Ready for the next operation; handle and port stay.
    void Recycle();
    int GetHandle() const { return m_Handle; }
    void SetHandle(int handle) { m_Handle = handle; }
    CEvent& Event() { return m_Event; }
    CPort* Port() const { return m_pPort; }

    // The port's Send with this record; 3 without a port.
    DWORD Send(void* data, DWORD len, DWORD& sent, int value);
    // The result of the last operation: 0xA0002 while its bytes wait (with
    // wait set, waits until they are out or the line fails).
    DWORD GetResult(DWORD& bytes, int wait);

    // For the port's own use (a socket send's descriptor, a serial event mask).
    uint64_t m_User = 0;

    // Called by the write queue.
    void BeginIo();
    void CompleteIo(DWORD result, DWORD count);

private:
    CCriticalSection m_Lock;
    int m_Handle = -1;
    CPort* m_pPort = nullptr;
    const void* m_pPending = nullptr;  // the data of a send still pending
    DWORD m_Result = 0;
    DWORD m_Count = 0;
    bool m_Completed = false;
    // What the line reported: still pending, or done with result and count.
    bool m_IoPending = false;
    DWORD m_IoResult = 0;
    DWORD m_IoCount = 0;
    CEvent m_Event{false, true};
};
