/*
 * Runs a body on a std::thread and tracks its end by a shared event, which Start clears and the
 * thread sets after the body returns. It also remembers which thread is the GUI thread.
 */
#include "PLATFORM/sync/Thread.h"

#include <atomic>
#include <system_error>

namespace plat {

Thread::~Thread()
{
    if (!m_thread.joinable())
        return;
    if (m_thread.get_id() == std::this_thread::get_id())
        m_thread.detach();
    else
        m_thread.join();
}

bool Thread::Start(std::function<void()> body)
{
    // This also joins a finished thread; assigning over a joinable std::thread would terminate the
    // program.
    if (WaitForEnd(0) != WAIT_OBJECT_0)
        return false;
    m_ended->ResetEvent();
    try {
        m_thread = std::thread([ended = m_ended, body = std::move(body)] {
            body();
            ended->SetEvent();
        });
    } catch (const std::system_error&) {
        // No thread exists to set the event now, so later waits would hang without this.
        m_ended->SetEvent();
        return false;
    }
    return true;
}

uint32_t Thread::WaitForEnd(uint32_t ms)
{
    const uint32_t result = m_ended->Wait(ms);
    if (result == WAIT_OBJECT_0 && m_thread.joinable())
        m_thread.join();  // the body has returned: this only collects the thread
    return result;
}

namespace {

std::atomic<std::thread::id> g_guiThread;

}  // namespace

void SetGuiThread() { g_guiThread = std::this_thread::get_id(); }

bool IsGuiThread() { return g_guiThread.load() == std::this_thread::get_id(); }

bool Thread::IsRunning()
{
    return m_ended->Wait(0) != WAIT_OBJECT_0;
}

}  // namespace plat
