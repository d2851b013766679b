/*
 * A worker thread sleeps until Ask sets m_Owed, then clears it and runs the callback; the
 * destructor ends the thread through m_Ending.
 */
#include "COMMSRV/server/MemoryGiveBack.h"

#include <utility>

namespace commsrv {

CMemoryGiveBack::CMemoryGiveBack(std::function<void()> giveBack)
    : m_GiveBack(std::move(giveBack)), m_Thread([this] { Run(); })
{
}

CMemoryGiveBack::~CMemoryGiveBack()
{
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Ending = true;
    }
    m_Asked.notify_one();
    m_Thread.join();
}

void CMemoryGiveBack::Ask()
{
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Owed = true;
    }
    m_Asked.notify_one();
}

void CMemoryGiveBack::Run()
{
    std::unique_lock<std::mutex> lock(m_Lock);
    for (;;) {
        m_Asked.wait(lock, [this] { return m_Owed || m_Ending; });  // bounded: the destructor sets m_Ending
        if (m_Ending)
            return;
        // Cleared before the lock is released, so an Ask during the callback sets it again and
        // brings one more round.
        m_Owed = false;
        lock.unlock();
        m_GiveBack();
        lock.lock();
    }
}

}  // namespace commsrv
