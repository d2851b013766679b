/*
 * Checks how measured-value records are decoded from raw bytes, in the twelve-byte serial layout
 * and the thirteen-byte one of CPBMeasValMem. Each test wraps a byte string in a memory object and
 * calls GetNextValue, which decodes the record at the given index, moves the index on and returns
 * false once no whole record is left. The index belongs to the caller and starts at 0.
 */
#include "Lib/connection/MeasValMem.h"
#include "PLATFORM/memory/MemoryBlock.h"
#include "VASKO32/time/VkTime.h"
#include "SerialMemory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using devtest::SerialMemory;

// The length is given because the record contains zero bytes; without it the string would end at
// the first one.
const std::string kRecord("\x90\x01\x00\x00\x80\x66\x43\x8D\x1D\xD2\x28\x23", 12);

}  // namespace

TEST(SerialMeasValMem, ReadsTheRecordAsTheDeviceSendsIt)
{
    CSerialMeasValMem memory = SerialMemory(kRecord);
    int index = 0;
    MeasValItemTp item;
    ASSERT_TRUE(memory.GetNextValue(index, item));
    EXPECT_EQ(index, 1);
    EXPECT_EQ(item.pnu, 400);
    EXPECT_EQ(item.subIndex, 0);
    EXPECT_FLOAT_EQ(item.value.GetValue(), 230.5f);
    const VkTime expected(2025, 3, 7, 14, 5, 9, 0);
    EXPECT_EQ(item.value.GetTimestamp().GetStdTimeSec(), expected.GetStdTimeSec());
    EXPECT_EQ(item.value.GetTimestamp().GetMSec(), 0);
}

TEST(SerialMeasValMem, CarriesWholeMinutesOutOfTheMilliseconds)
{
    std::string record = kRecord;
    // The last two bytes hold the milliseconds within the minute, low byte first: 60500 is 0xEC54,
    // stored as 0x54, 0xEC. That is one minute and 500 ms, so 14:05 becomes 14:06:00.500.
    record[10] = char(60500 & 0xFF);
    record[11] = char(60500 >> 8);
    CSerialMeasValMem memory = SerialMemory(record);
    int index = 0;
    MeasValItemTp item;
    ASSERT_TRUE(memory.GetNextValue(index, item));
    const VkTime expected(2025, 3, 7, 14, 6, 0, 0);
    EXPECT_EQ(item.value.GetTimestamp().GetStdTimeSec(), expected.GetStdTimeSec());
    EXPECT_EQ(item.value.GetTimestamp().GetMSec(), 500);
    EXPECT_EQ(memory.GetPtr()[10] | (memory.GetPtr()[11] << 8), 500);  // written back
}

TEST(SerialMeasValMem, ReadsOnlyWholeRecords)
{
    // Eleven bytes follow the record, one too few for a second. The failed read must leave the
    // index at 1.
    CSerialMeasValMem memory = SerialMemory(kRecord + std::string(11, '\0'));
    int index = 0;
    MeasValItemTp item;
    EXPECT_TRUE(memory.GetNextValue(index, item));
    EXPECT_FALSE(memory.GetNextValue(index, item));
    EXPECT_EQ(index, 1);
    // With no memory behind it, the very first read has to fail.
    CMeasValMem plain(nullptr, 0);
    index = 0;
    EXPECT_FALSE(plain.GetNextValue(index, item));
}

TEST(PBMeasValMem, ReadsThirteenByteRecordsAndIgnoresAShortTail)
{
    // 50.0 for PNU 402, sub-index 0, at 2025-03-07 14:05:09.250 UTC.
    const std::string record("\x92\x01\x00\x00\x00\x48\x42\x15\xFD\xCA\x67\xFA\x00", 13);
    const std::string second("\x93\x01\x02\x00\x00\x80\x3F\x16\xFD\xCA\x67\x00\x00", 13);
    // The tail is one byte short of a record here, though twelve bytes would make a whole one in
    // the serial layout.
    const std::string bytes = record + second + second.substr(0, 12);
    void* handle = plat::MemBlockAlloc(uint32_t(bytes.size()));
    // Starts with a fill size of 0, so that AddTail writes from the beginning of the block.
    CGlbMem fill(handle, 0);
    fill.AddTail(bytes.data(), uint32_t(bytes.size()));
    CPBMeasValMem memory(fill.GetHndlUnlockMemAndResetObj(), uint32_t(bytes.size()));

    const VkTime at(2025, 3, 7, 14, 5, 9, 250);
    const struct {
        uint16_t pnu;
        uint8_t subIndex;
        float value;
        uint32_t seconds;
        uint16_t ms;
    } expected[] = {
        {402, 0, 50.0f, at.GetStdTimeSec(), 250},
        {403, 2, 1.0f, at.GetStdTimeSec() + 1, 0},
    };
    int index = 0;
    MeasValItemTp item;
    for (const auto& e : expected) {
        ASSERT_TRUE(memory.GetNextValue(index, item));
        EXPECT_EQ(item.pnu, e.pnu);
        EXPECT_EQ(item.subIndex, e.subIndex);
        EXPECT_FLOAT_EQ(item.value.GetValue(), e.value);
        EXPECT_EQ(item.value.GetTimestamp().GetStdTimeSec(), e.seconds);
        EXPECT_EQ(item.value.GetTimestamp().GetStdTimeMSec(), e.ms);
    }
    EXPECT_FALSE(memory.GetNextValue(index, item));
    // The two good reads moved the index to 2, and the refused tail left it there.
    EXPECT_EQ(index, 2);
}
