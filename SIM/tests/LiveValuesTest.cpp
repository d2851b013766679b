/*
 * Checks the generated live values at three levels: the byte stream of LiveValues, a LiveRecording
 * that fills a SimRecorder, and the zeb-simrecorder program on a pseudo-terminal. The lower tests
 * pass chosen local times to RecordsUntil and decode the records it returns, so step counts and
 * stamps can be worked out by hand. RecordsUntil remembers how far it got, so the order of calls
 * within a test matters. The recording test replaces the process clock and has to put it back.
 */
#include "PLATFORM/testing/ChildProcess.h"
#include "PLATFORM/testing/FdIo.h"
#include "PLATFORM/testing/TimeScale.h"
#include "PLATFORM/time/Civil.h"
#include "PLATFORM/time/Clock.h"
#include "SIM/recorder/LiveRecording.h"
#include "SIM/recorder/SimRecorder.h"
#include "SIM/recorder/SimTelegram.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

using namespace sim;

namespace {

struct Record {
    uint16_t pnu;
    uint8_t subIndex;
    float value;
    uint32_t minutes;
    uint16_t milliseconds;
};

// Reads count bytes, lowest first, by starting at the highest: 2C 01 gives 1, then 1 * 256 + 44 =
// 300. The cast to uint8_t keeps a char above 0x7F from spreading its sign over the result. At
// most four bytes fit, and the caller keeps the range inside the string.
uint32_t Little(const std::string& bytes, size_t at, int count)
{
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = value << 8 | uint8_t(bytes[at + size_t(i)]);
    return value;
}

// Splits the stream into records: number at byte 0, sub-index at 2, float at 3, minutes in three
// bytes at 7, milliseconds at 10. An incomplete record at the end is dropped without notice, so
// the tests compare record counts.
std::vector<Record> Decode(const std::string& bytes)
{
    std::vector<Record> records;
    for (size_t at = 0; at + RecorderDevice::kRecordSize <= bytes.size(); at += RecorderDevice::kRecordSize) {
        Record r{uint16_t(Little(bytes, at, 2)), uint8_t(bytes[at + 2]), 0, Little(bytes, at + 7, 3),
                 uint16_t(Little(bytes, at + 10, 2))};
        const uint32_t bits = Little(bytes, at + 3, 4);
        std::memcpy(&r.value, &bits, sizeof bits);
        records.push_back(r);
    }
    return records;
}

// Seconds of a local time; the record stamps are the recorder's local clock.
std::time_t Local(int year, int month, int day, int hour, int minute, int second)
{
    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    // A negative value lets mktime find out whether summer time applies on that date.
    fields.tm_isdst = -1;
    return std::mktime(&fields);
}

// Counts calendar days, not elapsed seconds, so time zone and summer time play no part: 1 January
// 1999, 00:01 gives 1.
uint32_t MinutesSince1999(int year, int month, int day, int hour, int minute)
{
    return uint32_t((plat::DaysFromCivil(year, month, day) - plat::DaysFromCivil(1999, 1, 1)) * 1440 + hour * 60 +
                    minute);
}

const size_t kChannels = LiveValues::Channels().size();

}  // namespace

TEST(LiveValues, ChannelsOfANewDevicesContinuousRecordings)
{
    EXPECT_EQ(kChannels, 3u + 1 + 6 + 3 + 3 * 40);
    const std::vector<RecorderChannel>& channels = LiveValues::Channels();
    EXPECT_EQ(channels.front().pnu, 400);
    EXPECT_EQ(channels.back().pnu, 502);
    EXPECT_EQ(channels.back().subIndex, 40);
    EXPECT_NEAR(LiveValues::Level({400, 1}), 230.0f, 0.01f);
    for (int order = 2; order <= 40; ++order)
        EXPECT_LT(LiveValues::Level({501, uint8_t(order)}), LiveValues::Level({501, uint8_t(order - 1)})) << order;
}

TEST(LiveValues, OneValuePerChannelEveryTenSecondsOfTheClock)
{
    LiveValues live(7);
    const std::time_t start = Local(2026, 3, 5, 9, 7, 23);
    const std::vector<Record> first = Decode(live.RecordsUntil(start));
    ASSERT_EQ(first.size(), kChannels);
    EXPECT_EQ(first[0].minutes, MinutesSince1999(2026, 3, 5, 9, 7));
    // The milliseconds field carries the seconds of the minute too: 09:07:23 lies in the step that
    // began at 09:07:20, hence 20000.
    EXPECT_EQ(first[0].milliseconds, 20000) << "stamped with the step the clock is in";
    EXPECT_TRUE(live.RecordsUntil(start + 6).empty());
    // From 09:07:23 to 09:08:08 the steps :30, :40, :50 and :00 begin, four in all, and the last
    // one carries the next minute with 0 milliseconds.
    const std::vector<Record> later = Decode(live.RecordsUntil(start + 45));
    ASSERT_EQ(later.size(), 4 * kChannels);
    EXPECT_EQ(later[0].milliseconds, 30000);
    EXPECT_EQ(later.back().minutes, MinutesSince1999(2026, 3, 5, 9, 8));
    EXPECT_EQ(later.back().milliseconds, 0);
    EXPECT_TRUE(live.RecordsUntil(start - 100).empty()) << "a clock set back waits";
    // A day holds 8640 periods of ten seconds; one call returns no more than the cap.
    EXPECT_EQ(Decode(live.RecordsUntil(start + 24 * 3600)).size(), LiveValues::kMaxPeriodsAtOnce * kChannels);
}

TEST(LiveValues, AShorterPeriodGivesAStepEachOfItsPeriods)
{
    LiveValues live(7, 2);
    const std::time_t start = Local(2026, 3, 5, 9, 7, 23);
    const std::vector<Record> first = Decode(live.RecordsUntil(start));
    ASSERT_EQ(first.size(), kChannels);
    EXPECT_EQ(first[0].milliseconds, 22000);
    const std::vector<Record> later = Decode(live.RecordsUntil(start + 5));
    // With a period of 2 s, 09:07:28 brings the steps :24, :26 and :28 after the first at :22.
    ASSERT_EQ(later.size(), 3 * kChannels);
    EXPECT_EQ(later.back().milliseconds, 28000);
}

TEST(LiveValues, ValuesWanderInSmallStepsNearTheirLevel)
{
    LiveValues live(11);
    const std::time_t start = Local(2026, 3, 5, 9, 0, 0);
    std::vector<Record> previous = Decode(live.RecordsUntil(start));
    bool moved = false;
    for (int step = 1; step <= 200; ++step) {
        // The start lies on a step boundary and each call moves on by one period, so now and
        // previous are neighbouring steps with the channels in the same order.
        const std::vector<Record> now = Decode(live.RecordsUntil(start + step * LiveValues::kPeriodSeconds));
        ASSERT_EQ(now.size(), kChannels);
        for (size_t i = 0; i < kChannels; ++i) {
            const float level = LiveValues::Level({now[i].pnu, now[i].subIndex});
            // The limits scale with the channel's level: at 230 a step may change the value by
            // 0.483, and the value stays within about 11.5 of the level.
            ASSERT_LE(std::abs(now[i].value - previous[i].value), 0.0021f * level) << i;
            ASSERT_NEAR(now[i].value, level, 0.0501f * level) << i;
            moved = moved || now[i].value != previous[i].value;
        }
        previous = now;
    }
    EXPECT_TRUE(moved);
}

TEST(LiveValues, RecordingFillsTheRecorderAsItsClockRuns)
{
    std::time_t now = Local(2026, 3, 5, 9, 0, 5);
    std::mutex clockLock;
    // The recording reads this clock while the test thread moves it, so both sides take the lock
    // around now.
    plat::SetClock([&] {
        std::lock_guard guard(clockLock);
        return now;
    });
    RecorderConfig config;
    config.recordCapacity = 10 * kChannels;
    SimRecorder recorder(config);
    {
        LiveRecording recording(recorder, 3);
        EXPECT_EQ(recorder.StoredRecords(), kChannels);
        {
            std::lock_guard guard(clockLock);
            // From 09:00:05 to 09:00:25 the steps :10 and :20 begin, which makes three with the
            // one stored at construction. The capacity of ten steps keeps older records from being
            // pushed out of the count.
            now += 20;
        }
        const auto deadline = std::chrono::steady_clock::now() + plat::testing::Scaled(std::chrono::seconds(30));
        while (recorder.StoredRecords() < 3 * kChannels && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The clock function refers to locals of this test, so it is removed before they go, and only
    // after the block above has ended the recording that calls it.
    plat::SetClock({});
    EXPECT_EQ(recorder.StoredRecords(), 3 * kChannels);
}

TEST(LiveValues, ProgramServesLiveValuesAsItsMeasuredValueFile)
{
    plat::testing::ChildProcess program(plat::testing::BesideTestProgram("zeb-simrecorder"),
                                        {"--pty", "--address", "3", "--live"});
    const std::string path = program.NextLine();
    ASSERT_FALSE(path.empty());
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0) << path;
    plat::testing::WriteAll(fd, Frame(3, "XS000303B"));
    // Built only for its length: the size comes as seven digits, so an answer of this form has as
    // many bytes.
    const std::string header = Frame(3, "xF001003B0000000");
    const std::string answer = plat::testing::ReadFor(fd, header.size(), plat::testing::ScaledMs(5000));
    ::close(fd);
    const ParsedTelegram t = ParseTelegram(answer, 4);
    ASSERT_EQ(t.verdict, ParsedTelegram::kComplete) << answer;
    ASSERT_EQ(t.payload.substr(0, 9), "xF001003B");
    const unsigned long size = std::stoul(t.payload.substr(9));
    EXPECT_GT(size, 0u);
    // The file holds whole steps, one record for each channel, never part of a step.
    EXPECT_EQ(size % (kChannels * RecorderDevice::kRecordSize), 0u);
}
