#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace commsrv {

// Gives the heap's free pages back on a thread of its own. A give-back of a
// large heap takes seconds on a busy machine and holds each heap's lock
// meanwhile: on the server thread it would keep every client waiting, new
// ones first. Asks that come while one runs make one more, not one each.
class CMemoryGiveBack {
public:
    // giveBack: what gives the memory back (the heap's free pages).
    explicit CMemoryGiveBack(std::function<void()> giveBack);
    // Waits for a give-back under way.
    ~CMemoryGiveBack();
    CMemoryGiveBack(const CMemoryGiveBack&) = delete;
    CMemoryGiveBack& operator=(const CMemoryGiveBack&) = delete;

    // Never waits.
    void Ask();

private:
    void Run();

    const std::function<void()> m_GiveBack;
    std::mutex m_Lock;
    std::condition_variable m_Asked;
    bool m_Owed = false;     // under m_Lock
    bool m_Ending = false;   // under m_Lock
    std::thread m_Thread;
};

}  // namespace commsrv
