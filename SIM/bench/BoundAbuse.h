#pragma once

// Callers that try the server's bounds, one kind after the other on a fixed
// schedule from the start, each with another caller served throughout: a
// request that announces 256 MiB and trickles a byte every 20 s; an upload
// that sends 1 MB of 100 MB and falls silent; requests whose first part
// restarts an unfinished packet, more of them than an application's bound;
// callers that put many requests at an application that never answers and
// hang up. The served caller asks a 1,000-byte echo and the alive report
// in turn throughout; every one of its requests while a kind runs must be
// answered within 2 s.

#include "SIM/bench/LoadLoops.h"
#include "SIM/bench/RedirBenchParts.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sim {

class RawCaller;

class BoundAbuse {
public:
    using Clock = std::chrono::steady_clock;

    struct Kind {
        std::string name;
        bool ran = false;           // its time came within the load
        long served = 0;            // the served caller's requests while it ran
        long servedFailed = 0;      // refused, failed or later than 2 s
        double servedWorstMs = 0;
        DWORD servedFirstFailure = 0;  // its result, when not 0
        long hostileRequests = 0;   // whole requests the hostile callers sent
        long hostileRefused = 0;    // answers to them with an error, as far as read
        bool hostileClosed = false; // the server closed a hostile call
    };

    // echoShare: an application that answers each request with its data.
    BoundAbuse(uint16_t port, WORD echoShare);
    ~BoundAbuse();
    BoundAbuse(const BoundAbuse&) = delete;
    BoundAbuse& operator=(const BoundAbuse&) = delete;

    // Makes the silent application and the served caller and starts the
    // kinds; their schedule counts from now.
    void Start();
    void Stop();
    std::vector<Kind> Done() const;

    // A description of the schedule, for a usage text.
    static const char* Schedule();

private:
    bool WaitUntil(Clock::time_point at) { return m_loops.WaitUntil(at); }
    void Run();
    // The served caller's requests from the start on (it comes back, as an
    // honest client does), each counted to the kind that runs, if any.
    void Serve();
    void Trickle(Clock::time_point until, size_t kind);
    void StalledUpload(Clock::time_point until, size_t kind);
    // Holds the call until the server closes it (true) or the time came.
    bool HeldUntilClosed(const RawCaller& call, Clock::time_point until);
    void RestartedFirstParts(Clock::time_point until, size_t kind);
    void HangUps(Clock::time_point until, size_t kind);

    const uint16_t m_port;
    const WORD m_echoShare;
    Clock::time_point m_start;
    mutable std::mutex m_lock;
    std::vector<Kind> m_kinds;  // under m_lock
    size_t m_running = 0;       // under m_lock: the kind's index + 1, 0 between kinds
    std::unique_ptr<RedirLink> m_silentLink, m_servedLink;
    std::unique_ptr<RedirEcho> m_silent;
    LoadLoops m_loops;
};

}  // namespace sim
