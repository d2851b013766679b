#pragma once

// Callers of the server's TCP port that do not play along, each kind in a
// loop of its own on a fixed schedule from the start: bursts of connects
// closed with a reset, calls that stop inside a packet, calls that ask and
// never read, calls that pipeline large requests to an application and
// never read, calls that send bytes that mean nothing, and floods of silent
// connects held open that take the server's free descriptors.

#include "PLATFORM/sync/Event.h"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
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
    };

    // floodCalls: the silent connects of one flood; echoTarget: an
    // application that answers each request with its data.
    HostileLoad(uint16_t port, int floodCalls, int echoTarget);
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
    bool WaitUntil(Clock::time_point at);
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

    const uint16_t m_port;
    const int m_floodCalls;
    Clock::time_point m_start;
    const std::string m_burst;  // whole alive-report requests, one after the other
    const std::string m_largeRequests;  // whole large requests to the echo application
    CEvent m_stop{false, true};
    mutable std::mutex m_lock;
    Counts m_counts;               // under m_lock
    std::vector<Window> m_floods;  // under m_lock; an open one ends at Clock::time_point::max()
    std::vector<std::thread> m_loops;
};

}  // namespace sim
