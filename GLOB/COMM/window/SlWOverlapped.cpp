/*
 * Implements overlapped writes that keep their telegram, and the ring that holds them. A send
 * stores the buffer with its number, retries and kind, so that a resend needs nothing from the
 * caller but the port address. Recycling either prepares a slot for the same telegram again or
 * deletes the telegram too.
 */
#include "COMM/window/SlWOverlapped.h"

#include "COMM/core/CommResults.h"
#include "WVS/memory/GlbMem.h"

using namespace comm;

CSlWOverlapped::CSlWOverlapped(CPort* port) : COverlapped(port) { Recycle(true); }

CSlWOverlapped::~CSlWOverlapped() { Recycle(true); }

void CSlWOverlapped::Recycle(bool freeBuffer)
{
    if (freeBuffer) {
        delete m_pBuffer;
        m_pBuffer = nullptr;
        m_Number = 0;
        m_RetriesLeft = 0;
        m_Kind = 0;
        m_Flag1 = m_Flag2 = 0;
        m_SendResult = 0;
        m_SentAtOnce = 0;
    }
    COverlapped::Recycle();
}

DWORD CSlWOverlapped::Send(short number, CGlbMem* buffer, DWORD& sent, int portAddress, int retries, BYTE kind)
{
    // A resend passes the slot's own buffer, which must survive; a different one replaces and
    // frees the old telegram.
    if (buffer != m_pBuffer)
        delete m_pBuffer;
    m_pBuffer = buffer;
    m_Number = number;
    m_RetriesLeft = retries;
    m_Kind = kind;
    m_Flag1 = m_Flag2 = 0;
    sent = 0;
    void* data = buffer ? buffer->GetPtr() : nullptr;
    const DWORD length = buffer ? buffer->GetSize() : 0;
    const DWORD result = COverlapped::Send(data, length, sent, portAddress);
    m_SendResult = result;
    // After a failure the slot still owns the buffer, so the caller must not delete it.
    if (result != kOk)
        return result;
    // Completed at once: the stored result waits for GetResult like any other.
    // Every wait for a slot asks GetResult first, so the event stays unset:
    // signalling it would cost a write and a read for nothing.
    m_SentAtOnce = sent;
    return kIoPending;
}

DWORD CSlWOverlapped::Resend(DWORD& sent, int portAddress)
{
    // The buffer has to stay, because the next line reads the telegram and its bookkeeping back
    // from the slot. A telegram sent with 3 retries is sent again with 2.
    Recycle(false);
    return Send(m_Number, m_pBuffer, sent, portAddress, m_RetriesLeft - 1, m_Kind);
}

CSlWOvArray::CSlWOvArray(CPort* port, DWORD count)
{
    m_Slots.reserve(count);
    for (DWORD i = 0; i < count; ++i)
        m_Slots.push_back(std::make_unique<CSlWOverlapped>(port));
}

CSlWOvArray::CSlWOvArray(std::vector<std::unique_ptr<CSlWOverlapped>> slots) : m_Slots(std::move(slots)) {}

CSlWOverlapped* CSlWOvArray::Slot(int index) const
{
    // An empty ring would make the modulo below divide by zero.
    if (m_Slots.empty())
        return nullptr;
    const size_t n = m_Slots.size();
    // Indexes may run past the end: with 4 slots, index 9 gives slot 1.
    return m_Slots[(size_t(index) % n + n) % n].get();
}

void CSlWOvArray::RecycleAll(bool freeBuffers)
{
    for (auto& slot : m_Slots)
        slot->Recycle(freeBuffers);
}
