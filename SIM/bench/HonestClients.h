#pragma once

// Clients that play along: each keeps one link to the server for its whole
// life and asks, in turn, the server's alive report and a 64-byte request to
// the application that shares the echo, with a short pause between. Every
// outcome is counted; a failure whose time span the caller excuses is
// counted apart.

#include "PLATFORM/sync/Event.h"
#include "SIM/bench/RedirBenchParts.h"

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sim {

class HonestClients {
public:
    using Clock = std::chrono::steady_clock;
    using Excused = std::function<bool(Clock::time_point from, Clock::time_point to)>;

    struct Figures {
        long done = 0;
        long failed = 0;
        long failedExcused = 0;
        double slowestMs = 0;
        double p99Ms = 0;  // of every request, done or failed
        std::vector<std::string> firstFailures;  // of those not excused, with their time and result
    };

    // Connects count clients, then starts their requests.
    HonestClients(int count, Excused excused);
    ~HonestClients();
    HonestClients(const HonestClients&) = delete;
    HonestClients& operator=(const HonestClients&) = delete;

    int Connected() const { return m_connected; }
    // Ends the requests (each ends its current one first); the links stay.
    void Stop();
    Figures Done() const;

private:
    void Ask(CRedirConnection& conn);
    void Count(const char* what, DWORD result, Clock::time_point from, Clock::time_point to);

    const Excused m_excused;
    std::vector<std::unique_ptr<RedirLink>> m_links;
    int m_connected = 0;
    Clock::time_point m_start;
    CEvent m_stop{false, true};
    mutable std::mutex m_lock;
    Figures m_figures;  // under m_lock
    std::vector<float> m_times;  // each request's ms, under m_lock
    std::vector<std::thread> m_threads;
};

}  // namespace sim
