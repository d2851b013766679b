#pragma once

// Callers of the server's TCP port that do not play along, each kind in a
// loop of its own on a fixed schedule from the start: bursts of connects
// closed with a reset, calls that stop inside a packet, calls that ask and
// never read, calls that pipeline large requests to an application and
// never read, calls that send bytes that mean nothing, and floods of calls
// held open that take the server's free descriptors: silent connects, and
// calls that each sent one request, took its answer and went silent. Inside
// each flood a new client must be answered.

#include "SIM/bench/LoadLoops.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace sim {

class HostileLoad {
public:
    using Clock = std::chrono::steady_clock;

    struct Counts {
        long resets = 0;
        long halfPackets = 0;
        long halfPacketsClosed = 0;  // by the server, while held
        long neverReaders = 0;
        long neverReadersClosed = 0;
        long largePipeliners = 0;
        long largePipelinersClosed = 0;
        long garbage = 0;
        long floods = 0;
        long floodCalls = 0;
        long idleFloods = 0;
        long idleFloodCalls = 0;
        long idleUnanswered = 0;  // idle calls whose request got no answer in time
        long floodChecks = 0;     // new clients inside a flood
        long floodChecksFailed = 0;
        double floodWorstMs = 0;  // the slowest of them
    };

    // A new client connects and asks: true when it was answered, with the
    // time it took.
    using NewClientCheck = std::function<bool(double& ms)>;

    // The calls of one flood, asked as it begins.
    using FloodSize = std::function<int()>;

    // echoTarget: an application that answers each request with its data;
    // check runs inside each flood.
    HostileLoad(uint16_t port, FloodSize floodCalls, int echoTarget, NewClientCheck check);
    ~HostileLoad();
    HostileLoad(const HostileLoad&) = delete;
    HostileLoad& operator=(const HostileLoad&) = delete;

    // Starts the loops; their schedule counts from now.
    void Start();
    // Ends the loops; every call is closed.
    void Stop();
    // Whether a descriptor flood was under way at some time in [from, to].
    bool DuringFlood(Clock::time_point from, Clock::time_point to) const;
    Counts Done() const;

    // A description of the schedule, for a usage text.
    static const char* Schedule();

private:
    struct Window {
        Clock::time_point from, to;
    };

    // Waits until at; false when the load stops first.
    bool WaitUntil(Clock::time_point at) { return m_loops.WaitUntil(at); }
    void Resets();
    void HalfPackets();
    void NeverReaders();
    void LargePipeliners();
    // Two calls with a small receive buffer every period from first on,
    // each writing bytes without end and reading nothing, held until the
    // server closes them or for long; counted in opened and closed.
    void Unread(Clock::duration first, Clock::duration every, const std::string& bytes, long Counts::*opened,
                long Counts::*closed);
    void Garbage();
    void Floods();
    void IdleFloods();
    // A flood begins: its window, open until HoldFlood closes it.
    size_t OpenFloodWindow();
    // A flood's calls are made: a new client is checked, then they are held
    // and the window closes.
    void HoldFlood(size_t window);

    const uint16_t m_port;
    const FloodSize m_floodCalls;
    const NewClientCheck m_check;
    Clock::time_point m_start;
    const std::string m_burst;  // whole alive-report requests, one after the other
    const std::string m_largeRequests;  // whole large requests to the echo application
    mutable std::mutex m_lock;
    Counts m_counts;               // under m_lock
    std::vector<Window> m_floods;  // under m_lock; an open one ends at Clock::time_point::max()
    LoadLoops m_loops;
};

}  // namespace sim
