#pragma once

#include "SIM/recorder/RecorderDevice.h"

#include <cstdint>
#include <ctime>
#include <random>
#include <string>
#include <vector>

namespace sim {

// Measured values as a recorder with a new device's continuous recordings
// takes them: every 10 s of the clock (or the period given) one value per channel, each wandering
// in small random steps near its level (U L1-L3 about 230 V, symmetry,
// flicker, THD, voltage harmonics 1-40 falling with the order).
class LiveValues {
public:
    static constexpr int kPeriodSeconds = 10;
    // A clock that jumped far ahead gives the steps of the last hour only.
    static constexpr int kMaxPeriodsAtOnce = 360;

    explicit LiveValues(uint32_t seed, int periodSeconds = kPeriodSeconds);

    // The channels in record order.
    static const std::vector<RecorderChannel>& Channels();
    // The level a channel's values stay near.
    static float Level(const RecorderChannel& channel);

    // Records (12 bytes each) of every step of the local time up to now
    // not given before; the first call gives the step now lies in.
    std::string RecordsUntil(std::time_t now);

private:
    std::string RecordsAt(std::time_t step);

    const int m_periodSeconds;
    std::mt19937 m_random;
    std::vector<float> m_values;
    std::time_t m_lastStep = -1;
};

}  // namespace sim
