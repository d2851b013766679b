#pragma once

#include "PLATFORM/Export.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

class CEvent;

// One exchange with a recorder at a time: a command's whole sequence (open,
// login, its telegrams, logout) or a run of the automatic transfer (login and
// the fetch) holds the device's turn, and the recorder never sees two of them
// mixed. The later one waits on its own thread (the GUI thread keeps its
// windows served meanwhile). A holder that takes it again
// on its thread (the transfer's login command) goes on at once. A device
// keeps no descriptor for it: an event exists only while someone waits.
class ZEB_EXPORT DeviceTurn {
public:
    // Longer than the longest sequence takes on a silent line with its time-outs.
    static constexpr uint32_t kWaitMs = 120000;
    // How soon a waiter sees a stop.
    static constexpr uint32_t kStopStepMs = 100;

    DeviceTurn();
    ~DeviceTurn();
    DeviceTurn(const DeviceTurn&) = delete;
    DeviceTurn& operator=(const DeviceTurn&) = delete;

    // True once this thread holds the turn; false when ms (INFINITE: never)
    // passed or stop (if any) became true first.
    bool Take(uint32_t ms, const std::atomic<bool>* stop = nullptr);
    // Gives back one Take of this thread.
    void Give();
    // Whether any thread holds it now.
    bool Held() const;

    // Holds the turn for a scope when it was got within kWaitMs.
    class Scope {
    public:
        explicit Scope(DeviceTurn& turn) : m_turn(turn), m_got(turn.Take(kWaitMs)) {}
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
    mutable std::mutex m_lock;  // guards what follows
    std::thread::id m_holder;
    int m_depth = 0;                  // the holder's takes
    int m_waiting = 0;
    std::shared_ptr<CEvent> m_given;  // auto reset; set by a give, while someone waits
};
