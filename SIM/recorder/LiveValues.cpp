/*
 * Makes binary measurement records from a seeded random walk. RecordsUntil turns the clock into
 * period-aligned steps and asks RecordsAt for one block per step, which moves the value of each
 * channel and packs it with a local time stamp. Values and channels are matched by index, so the
 * constructor and RecordsAt both go through Channels() in the same order. m_lastStep remembers the
 * last step given out, so calls must not overlap.
 */
#include "SIM/recorder/LiveValues.h"

#include "PLATFORM/time/Civil.h"
#include "PLATFORM/time/Clock.h"

#include <algorithm>
#include <cstring>

namespace sim {
namespace {

constexpr uint16_t kVoltage = 400;
constexpr uint16_t kSymmetry = 410;
constexpr uint16_t kFlicker = 420;
constexpr uint16_t kThd = 430;
constexpr uint16_t kHarmonicsL1 = 500;
constexpr int kHarmonicOrders = 40;
constexpr float kStep = 0.002f;    // of the level, per step at most
constexpr float kSpread = 0.05f;   // of the level, the values stay within

std::vector<RecorderChannel> MakeChannels()
{
    std::vector<RecorderChannel> channels;
    const auto add = [&](uint16_t pnu, int first, int last) {
        for (int sub = first; sub <= last; ++sub) channels.push_back({pnu, uint8_t(sub)});
    };
    add(kVoltage, 0, 2);
    add(kSymmetry, 0, 0);
    add(kFlicker, 0, 5);
    add(kThd, 0, 2);
    // Three phases of 40 orders join the 13 channels above, so one step yields 133 records or 1596
    // bytes. The sub-index starts at 1 here because Level divides by it.
    for (uint16_t phase = 0; phase < 3; ++phase) add(uint16_t(kHarmonicsL1 + phase), 1, kHarmonicOrders);
    return channels;
}

void PutLittle(std::string& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i, value >>= 8) out += char(value & 0xFF);
}

}  // namespace

LiveValues::LiveValues(uint32_t seed, int periodSeconds) : m_periodSeconds(periodSeconds), m_random(seed)
{
    for (const RecorderChannel& channel : Channels()) m_values.push_back(Level(channel));
}

const std::vector<RecorderChannel>& LiveValues::Channels()
{
    static const std::vector<RecorderChannel> channels = MakeChannels();
    return channels;
}

float LiveValues::Level(const RecorderChannel& channel)
{
    switch (channel.pnu) {
    case kVoltage: return 230.0f;
    case kSymmetry: return 0.5f;
    case kFlicker: return 0.4f;
    case kThd: return 2.5f;
    default: return 10.0f / float(channel.subIndex);  // the harmonics
    }
}

std::string LiveValues::RecordsUntil(std::time_t now)
{
    const std::time_t step = now - now % m_periodSeconds;
    const std::time_t longest = std::time_t(kMaxPeriodsAtOnce) * m_periodSeconds;
    // Example with a 10 s period: a first call at 1007 gives step 1000, a call at 1025 then gives
    // 1010 and 1020. A clock set back gives nothing until it passes m_lastStep again.
    if (m_lastStep < 0)
        m_lastStep = step - m_periodSeconds;
    else if (step - m_lastStep > longest)
        m_lastStep = step - longest;
    std::string records;
    for (; m_lastStep < step; m_lastStep += m_periodSeconds) records += RecordsAt(m_lastStep + m_periodSeconds);
    return records;
}

// Stamped in the recorder's clock: minutes since 1999 and milliseconds within
// the minute of the local time.
std::string LiveValues::RecordsAt(std::time_t step)
{
    const plat::CivilTime local = plat::LocalCivil(step);
    const int64_t minutes = (plat::DaysFromCivil(local.year, local.month, local.day) -
                             plat::DaysFromCivil(1999, 1, 1)) * 1440 + local.hour * 60 + local.minute;
    std::uniform_real_distribution<float> step01(-1.0f, 1.0f);
    std::string records;
    const std::vector<RecorderChannel>& channels = Channels();
    for (size_t i = 0; i < channels.size(); ++i) {
        const float level = Level(channels[i]);
        m_values[i] = std::clamp(m_values[i] + step01(m_random) * kStep * level, level * (1 - kSpread),
                                 level * (1 + kSpread));
        uint32_t bits = 0;
        std::memcpy(&bits, &m_values[i], sizeof bits);
        PutLittle(records, channels[i].pnu, 2);
        records += char(channels[i].subIndex);
        PutLittle(records, bits, 4);
        PutLittle(records, uint32_t(minutes), 3);
        // Second 59 gives 59000, which still fits two bytes.
        PutLittle(records, uint32_t(local.second * 1000), 2);
    }
    return records;
}

}  // namespace sim
