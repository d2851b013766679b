/*
 * Moves due records from a value generator into a recorder, once during construction and then from
 * a thread until destruction.
 */
#include "SIM/recorder/LiveRecording.h"

#include "PLATFORM/time/Clock.h"
#include "SIM/recorder/SimRecorder.h"

namespace sim {

// The first values are there before the recorder answers anyone.
LiveRecording::LiveRecording(SimRecorder& recorder, uint32_t seed, int periodSeconds)
    : m_recorder(recorder), m_values(seed, periodSeconds)
{
    Look();
    m_thread = std::thread([this] { Run(); });
}

LiveRecording::~LiveRecording()
{
    // The event ends the wait at once, so the join waits for one running Look at most.
    m_stop.SetEvent();
    m_thread.join();
}

void LiveRecording::Run()
{
    while (m_stop.Wait(kLookMs) == WAIT_TIMEOUT) Look();
}

void LiveRecording::Look()
{
    const std::string records = m_values.RecordsUntil(plat::Now());
    m_recorder.WithDevice([&](RecorderDevice& device) { device.StoreRecords(records); });
}

}  // namespace sim
