#pragma once

// Clients whose work the server must keep apart, each kind in a loop of its
// own on a fixed schedule from the start: callers of an application that
// never answers who also ask the echo and cancel, two applications that call
// each other, never-readers that stop writing, many callers with one large
// request each, large echoes of an application that writes its reply before
// it reads on, and clients killed (SIGKILL) halfway through a request or a
// reply. The answers the first two kinds wait for must come within 2 s.

#include "SIM/bench/LoadLoops.h"
#include "SIM/bench/RedirBenchParts.h"
#include "SIM/bench/WriteFirstApp.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sim {

class TiedLoad {
public:
    using Clock = std::chrono::steady_clock;

    struct Counts {
        long silentRounds = 0;  // echo and alive report beside a request to the silent application
        long silentFailed = 0;
        long mutualRounds = 0;  // each application asks the other, one of them the echo too
        long mutualFailed = 0;
        double worstAnswerMs = 0;  // of the two kinds above
        long quietReaders = 0;     // never-readers that stop writing
        long quietReadersClosed = 0;
        long quietReadersStayed = 0;  // held past 90 s without the server closing them
        long largeCallers = 0;        // one large request each, nothing read
        long largeCallersClosed = 0;
        long writeFirstEchoes = 0;
        long writeFirstFailed = 0;
        double writeFirstSlowestMs = 0;
        long killedInRequest = 0;
        long killedInReply = 0;
        long killsMissed = 0;  // a child that did not get halfway
    };

    // The server's port; echoShare: an application that answers each request
    // with its data; self: this program, run as a child that is killed.
    TiedLoad(uint16_t port, WORD echoShare, std::string self);
    ~TiedLoad();
    TiedLoad(const TiedLoad&) = delete;
    TiedLoad& operator=(const TiedLoad&) = delete;

    // Makes the applications and starts the loops; their schedule counts from now.
    void Start();
    // Ends the loops; every client goes.
    void Stop();
    Counts Done() const;

    // A description of the schedule, for a usage text.
    static const char* Schedule();
    // The child's part: the switch that names it, then "request" or "reply"
    // and the port. It gets halfway, says so and waits to be killed.
    static constexpr const char* kChildSwitch = "--killed-caller";
    static int RunChild(const std::string& where, uint16_t port, WORD echoShare);

private:
    // Waits until at; false when the load stops first.
    bool WaitUntil(Clock::time_point at) { return m_loops.WaitUntil(at); }
    void SilentAppCallers();
    void MutualApps();
    void QuietReaders();
    void LargeCallers();
    void WriteFirstEchoes();
    void KilledClients();
    void Answered(DWORD result, double ms, long Counts::*failed);

    const uint16_t m_port;
    const WORD m_echoShare;
    const std::string m_self;
    Clock::time_point m_start;
    mutable std::mutex m_lock;
    Counts m_counts;  // under m_lock
    std::vector<std::unique_ptr<RedirLink>> m_links;  // the applications'
    std::vector<std::unique_ptr<RedirEcho>> m_apps;
    std::unique_ptr<WriteFirstApp> m_writeFirst;
    LoadLoops m_loops;
};

}  // namespace sim
