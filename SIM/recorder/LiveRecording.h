#pragma once

#include "PLATFORM/sync/Event.h"
#include "SIM/recorder/LiveValues.h"

#include <thread>

namespace sim {

class SimRecorder;

// Feeds a recorder's record memory with live values while it lives: a thread
// looks at the clock (plat::Now) every second and stores each step of the values.
class LiveRecording {
public:
    static constexpr uint32_t kLookMs = 1000;

    LiveRecording(SimRecorder& recorder, uint32_t seed, int periodSeconds = LiveValues::kPeriodSeconds);
    ~LiveRecording();
    LiveRecording(const LiveRecording&) = delete;
    LiveRecording& operator=(const LiveRecording&) = delete;

private:
    void Run();
    void Look();

    SimRecorder& m_recorder;
    LiveValues m_values;
    CEvent m_stop{false, true};
    std::thread m_thread;
};

}  // namespace sim
