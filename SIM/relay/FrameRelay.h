#pragma once

#include "PLATFORM/sync/Event.h"

#include <atomic>
#include <cstddef>
#include <mutex>
#include <random>
#include <string>
#include <thread>

namespace sim {

// What the relay does to the redirector frames it passes on (probabilities
// per frame, from a seeded generator so that a run can be repeated).
struct RelayFaults {
    double drop = 0;
    double duplicate = 0;
    double corrupt = 0;      // one byte of the frame flipped
    double reorder = 0;      // held back and sent after the next frame
    double delay = 0;
    int delayMs = 0;
    unsigned paceBaud = 0;   // pass bytes at this line rate (10 bits per byte); 0: at once
    bool cut = false;        // pass nothing
    unsigned seed = 1;
};

// The size of the redirector frame at the start of bytes (start byte to end
// byte), 0 while it is incomplete, -1 when the bytes start no frame.
long FrameSize(const std::string& bytes);

// Joins two lines (pseudo-terminal masters) and passes redirector frames
// between them with faults; bytes outside frames pass unchanged.
class FrameRelay {
public:
    struct Counts {
        size_t frames = 0;
        size_t dropped = 0;
        size_t duplicated = 0;
        size_t corrupted = 0;
        size_t reordered = 0;
        size_t delayed = 0;
    };

    FrameRelay(int fdA, int fdB, RelayFaults faults = {});
    ~FrameRelay();
    FrameRelay(const FrameRelay&) = delete;
    FrameRelay& operator=(const FrameRelay&) = delete;

    void SetFaults(const RelayFaults& faults);
    Counts Stats();

private:
    struct Direction;
    void Pump(int from, int to);
    void Pass(Direction& d, std::string frame);
    void Write(Direction& d, const std::string& bytes);

    std::mutex m_lock;  // guards faults, generator and counts
    RelayFaults m_faults;
    std::mt19937 m_random;
    Counts m_counts;
    CEvent m_stop{false, true};
    std::thread m_ab;
    std::thread m_ba;
};

}  // namespace sim
