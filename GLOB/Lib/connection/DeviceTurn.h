#pragma once

#include "PLATFORM/Export.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CEvent;

// One exchange with a recorder at a time: a command's whole sequence (open,
// login, its telegrams, logout) or a run of the automatic transfer (login and
// the fetch) holds the device's turn, and the recorder never sees two of them
// mixed. The later one waits on its own thread; the GUI thread waits only
// briefly (kGuiWaitMs, its windows painted meanwhile) and its command is then
// refused: it never waits out another's exchange. A holder that takes it again
// on its thread (the transfer's login command) goes on at once. Each waiter
// has an event of its own, made only when it has to wait: a give wakes them
// all, and one of them gets the turn. Devices on one line (a serial port they
// share) also take the line's turn with their own, as one master on a shared
// line talks to one device at a time: the recorders see no exchange mixed
// into another's.
class ZEB_EXPORT DeviceTurn {
public:
    // Longer than the longest sequence takes on a silent line with its time-outs.
    static constexpr uint32_t kWaitMs = 120000;
    // How long the GUI thread waits for a turn another exchange holds: the
    // end of a short exchange, not the time-outs of a silent recorder.
    static constexpr uint32_t kGuiWaitMs = 1000;
    // How soon a waiter off the GUI thread sees a stop.
    static constexpr uint32_t kStopStepMs = 100;
    // kGuiWaitMs on the GUI thread, else kWaitMs.
    static uint32_t WaitMsOnThisThread();

    DeviceTurn();
    ~DeviceTurn();
    DeviceTurn(const DeviceTurn&) = delete;
    DeviceTurn& operator=(const DeviceTurn&) = delete;

    // True once this thread holds the turn; false when ms (INFINITE: never)
    // passed, stop (if any) became true, the waits were ended or the GUI
    // thread's loops were told to end first.
    bool Take(uint32_t ms, const std::atomic<bool>* stop = nullptr);
    // Gives back one Take of this thread.
    void Give();
    // Whether any thread holds it now.
    bool Held() const;
    // The program ends: every wait for the turn ends now without it, and so
    // does every later one, on its line too. Any thread.
    void EndWaits();
    // Whether EndWaits was called.
    bool WaitsEnded() const { return m_ended; }
    // The turn of the line the device is on from now on (null: none), taken
    // from the next take on; a holder gives back the line it took. Any thread.
    void SetLine(std::shared_ptr<DeviceTurn> line);
    // The line's turn the device is on; null for none.
    std::shared_ptr<DeviceTurn> Line() const;

    // Holds the turn for a scope when it was got within WaitMsOnThisThread.
    class Scope {
    public:
        explicit Scope(DeviceTurn& turn) : m_turn(turn), m_got(turn.Take(WaitMsOnThisThread())) {}
        ~Scope()
        {
            if (m_got) m_turn.Give();
        }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        bool Got() const { return m_got; }

    private:
        DeviceTurn& m_turn;
        bool m_got;
    };

private:
    // This turn alone, within the deadline; under m_lock, which it may leave and take again.
    bool TakeOwn(std::unique_lock<std::mutex>& lock, uint32_t ms,
                 std::chrono::steady_clock::time_point deadline, const std::atomic<bool>* stop);
    // Sets every waiting thread's event; under m_lock.
    void WakeWaiters();

    mutable std::mutex m_lock;  // guards what follows
    std::thread::id m_holder;
    int m_depth = 0;                 // the holder's takes
    std::vector<CEvent*> m_waiters;  // each one's own auto-reset event, while it waits
    std::atomic<bool> m_ended{false};
    std::shared_ptr<DeviceTurn> m_line;      // the line's, taken with this one
    std::shared_ptr<DeviceTurn> m_heldLine;  // the line the holder took
};
