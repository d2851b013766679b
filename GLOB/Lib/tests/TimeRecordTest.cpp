/*
 * Checks the seven-byte time record built from a local time: two bytes of milliseconds, then
 * minute, hour, day, month and a two-digit year. The start record is no second copy but a pointer
 * to byte 2 of the same buffer.
 */
#include "COMM/core/CommResults.h"
#include "Lib/commands/ParameterTexts.h"
#include "Lib/commands/TimeRecord.h"
#include "Lib/connection/DeviceTelegram.h"
#include "DialogScopes.h"

#include <gtest/gtest.h>

#include <vector>

using namespace korqdev;

namespace {

using devtest::Local;

}  // namespace

TEST(TimeRecord, CarriesTheLocalTimeAndItsStartRecordIsTheLastFiveBytes)
{
    // Seconds are stored as milliseconds, low byte first: 59 s is 59000, or 0xE678, giving 0x78,
    // 0xE6. The year is taken modulo 100, so 2000 becomes 0 and 1980 becomes 80.
    struct Case {
        int year, month, day, hour, minute, second;
        std::vector<uint8_t> bytes;
    } const cases[] = {
        {1999, 12, 31, 23, 59, 59, {0x78, 0xE6, 59, 23, 31, 12, 99}},
        {2000, 1, 1, 0, 0, 0, {0, 0, 0, 0, 1, 1, 0}},
        {2005, 6, 15, 10, 7, 33, {0xE8, 0x80, 7, 10, 15, 6, 5}},  // 33000 ms
        {1980, 1, 1, 12, 0, 0, {0, 0, 0, 12, 1, 1, 80}},
        {2079, 12, 31, 12, 0, 0, {0, 0, 0, 12, 31, 12, 79}},
        {2024, 2, 29, 10, 0, 30, {0x30, 0x75, 0, 10, 29, 2, 24}},
    };
    for (const Case& c : cases) {
        TimeRecord record;
        ASSERT_EQ(MakeTimeRecord(Local(c.year, c.month, c.day, c.hour, c.minute, c.second), record), comm::kOk)
            << c.year;
        EXPECT_EQ(std::vector<uint8_t>(record.bytes, record.bytes + 7), c.bytes) << c.year;
        EXPECT_EQ(record.StartTime(), record.bytes + 2);
        // The telegram reads both records back as the same calendar time.
        std::string device, start;
        ASSERT_TRUE(DeviceTimeDigits(record.DeviceTime(), device));
        ASSERT_TRUE(StartTimeDigits(record.StartTime(), start));
        // The first twelve digits hold the date, hour and minute, which both records share.
        EXPECT_EQ(device.substr(0, 12), start.substr(0, 12));
        EXPECT_EQ(std::stoi(device.substr(4, 4)), c.year);
        EXPECT_EQ(start.substr(12), "00");  // seconds do not reach the start
    }
}

TEST(TimeRecord, RefusesYearsOfAnotherCentury)
{
    // Two digits can tell apart only the hundred years from 1980 to 2079; 1975 would be stored as
    // 75 and read back as 2075.
    for (const int year : {1979, 2080, 1975, 1900}) {
        TimeRecord record;
        // A marker in the year byte reveals a write made before the refusal.
        record.bytes[6] = 0xAA;
        EXPECT_EQ(MakeTimeRecord(Local(year, 6, 1, 12, 0, 0), record), comm::kInvalidArgument) << year;
        EXPECT_EQ(record.bytes[6], 0xAA) << year;  // left as it was
    }
}
