#pragma once

#include "PLATFORM/sync/Event.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <thread>

namespace sim {

// How a peer puts bytes on its line.
struct Pacing {
    size_t chunkSize = 0;   // in pieces of this many bytes (0: at once)
    int chunkGapMs = 0;     // pause between pieces
    unsigned baud = 0;      // at this line rate, 10 bits a byte (0: as fast as it takes them)
};

// The time n bytes take on a line of baud bits per second (10 bits a byte).
std::chrono::steady_clock::duration LineTime(size_t bytes, unsigned baud);

// One served descriptor as a peer's handler sees it.
class Line {
public:
    Line(int fd, CEvent& stop) : m_fd(fd), m_stop(stop) {}

    // False when the line failed or the peer was stopped meanwhile.
    bool Write(const std::string& bytes, const Pacing& pacing = {});
    // Waits until t unless stopped first; false when stopped.
    bool SleepUntil(std::chrono::steady_clock::time_point t);
    bool Stopped() { return m_stop.Wait(0) == WAIT_OBJECT_0; }
    int Fd() const { return m_fd; }

private:
    int m_fd;
    CEvent& m_stop;
};

// Gets every run of received bytes; returning false ends the serving.
using LineHandler = std::function<bool(Line& line, const char* bytes, size_t n)>;

// Serves fd on the calling thread until stop is set, the peer closes or the
// line fails. A pseudo-terminal whose other side is closed for now is waited
// on, as a device waits for the cable. The descriptor stays the caller's.
void ServeLine(int fd, CEvent& stop, const LineHandler& handler);

// ServeLine on a thread of its own.
class LineServer {
public:
    LineServer() = default;
    ~LineServer() { Stop(); }
    LineServer(const LineServer&) = delete;
    LineServer& operator=(const LineServer&) = delete;

    // Stops a serving still running first.
    void Start(int fd, LineHandler handler);
    void Stop();
    // False once the peer closed or the line failed.
    bool Running() const { return m_running; }

private:
    CEvent m_stop{false, true};
    std::thread m_thread;
    std::atomic<bool> m_running{false};
};

}  // namespace sim
