#pragma once

#include "COMM/ports/Overlapped.h"
#include "PLATFORM/Export.h"

#include <cstdint>
#include <memory>
#include <vector>

class CGlbMem;
class CPort;

// One send slot of a sliding window: an overlapped write that owns the
// telegram it writes, so that several writes can be outstanding at once.
class ZEB_EXPORT CSlWOverlapped : public COverlapped {
public:
    explicit CSlWOverlapped(CPort* port);
    virtual ~CSlWOverlapped();

    // Ready for the next send; with freeBuffer the telegram and its
    // bookkeeping go too.
    virtual void Recycle(bool freeBuffer);

    // Takes the buffer and writes it. Every write is reported pending (a
    // write that completed at once too), so that the sender collects all of
    // them alike through GetResult; such a write leaves the event unset, so
    // a wait for a slot asks GetResult first.
    DWORD Send(short number, CGlbMem* buffer, DWORD& sent, int portAddress, int retries, BYTE kind);
    // The same telegram once more, with one retry less.
    DWORD Resend(DWORD& sent, int portAddress);

    CGlbMem* Buffer() const { return m_pBuffer; }
    short Number() const { return m_Number; }
    int RetriesLeft() const { return m_RetriesLeft; }
    BYTE Kind() const { return m_Kind; }
    DWORD SendResult() const { return m_SendResult; }
    DWORD SentAtOnce() const { return m_SentAtOnce; }

    BYTE m_Flag1 = 0;  // for derived protocols; cleared by every send
    BYTE m_Flag2 = 0;

private:
    CGlbMem* m_pBuffer = nullptr;
    short m_Number = 0;
    int m_RetriesLeft = 0;
    BYTE m_Kind = 0;
    DWORD m_SendResult = 0;
    DWORD m_SentAtOnce = 0;
};

// The ring of send slots; slot i is element i modulo the slot count.
class ZEB_EXPORT CSlWOvArray {
public:
    CSlWOvArray(CPort* port, DWORD count);

    // Null when the ring has no slot.
    CSlWOverlapped* Slot(int index) const;
    DWORD Count() const { return DWORD(m_Slots.size()); }
    void RecycleAll(bool freeBuffers);

protected:
    // A ring of slots of a derived kind.
    explicit CSlWOvArray(std::vector<std::unique_ptr<CSlWOverlapped>> slots);

private:
    std::vector<std::unique_ptr<CSlWOverlapped>> m_Slots;
};
