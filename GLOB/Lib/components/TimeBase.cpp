/*
 * Holds the averaging times for 50 Hz and 60 Hz networks and finds rows in them by code,
 * milliseconds or half periods. Each table is put together at compile time from its own rows below
 * one second and the shared rows from one second up. The lookups all go through FirstRow, which
 * picks the table by frequency code, so the order of rows decides between equal values.
 */
#include "Lib/components/TimeBase.h"

#include <iterator>

namespace korqdev {
namespace {

// The positions in these arrays are the TimeBaseOffer values. kFirstEvent, for example, sets just
// position 3, kOfferEventFirst, while kSeconds sets all but position 5, kOfferWork.
constexpr std::array<int32_t, 6> kFirstEvent{0, 0, 0, 1, 0, 0};
constexpr std::array<int32_t, 6> kShort{1, 0, 0, 1, 0, 0};
constexpr std::array<int32_t, 6> kSeconds{1, 1, 1, 1, 1, 0};
constexpr std::array<int32_t, 6> kMinute{1, 1, 1, 1, 1, 1};
constexpr std::array<int32_t, 6> kLong{0, 0, 1, 1, 1, 1};
constexpr std::array<int32_t, 6> kNowhere{0, 0, 0, 0, 0, 0};

// Rows of one second and more, alike in both tables but for the half periods.
constexpr TimeBaseRow kLongRows[] = {
    {15, 1000, 0, "1 s", kSeconds},    {16, 2000, 0, "2 s", kSeconds},
    {17, 5000, 0, "5 s", kSeconds},    {18, 6000, 0, "6 s", kSeconds},
    {19, 10000, 0, "10 s", kSeconds},  {20, 15000, 0, "15 s", kSeconds},
    {21, 30000, 0, "30 s", kSeconds},  {22, 60000, 0, "1 min", kMinute},
    {23, 120000, 0, "2 min", kLong},   {24, 300000, 0, "5 min", kLong},
    {25, 360000, 0, "6 min", kLong},   {26, 600000, 0, "10 min", kLong},
    {27, 900000, 0, "15 min", kLong},  {28, 1800000, 0, "30 min", kLong},
    {29, 3600000, 0, "1 h", kLong},    {30, 600000, 0, "10 min", kNowhere},
    {31, 7200000, 0, "2 h", kNowhere},
};
constexpr size_t kLongCount = std::size(kLongRows);

// Fills in the half periods that kLongRows leaves at 0. 15 min gives 900000 * 10 / 100 = 90000 at
// 50 Hz and 108000 at 60 Hz. The largest product, 7200000 * 12, still fits into 32 bits.
template <size_t N>
constexpr std::array<TimeBaseRow, N + kLongCount> Table(const TimeBaseRow (&shortRows)[N],
                                                        int32_t halfPeriodsPer100ms)
{
    std::array<TimeBaseRow, N + kLongCount> rows{};
    for (size_t i = 0; i < N; ++i)
        rows[i] = shortRows[i];
    for (size_t i = 0; i < kLongCount; ++i) {
        rows[N + i] = kLongRows[i];
        rows[N + i].halfPeriods = kLongRows[i].milliseconds * halfPeriodsPer100ms / 100;
    }
    return rows;
}

// "160 ms" has code 32: the code 8 it once shared with "120 ms" made it unreachable by code.
constexpr TimeBaseRow kShort50[] = {
    {1, 10, 1, "10 ms", kFirstEvent}, {2, 20, 2, "20 ms", kShort},
    {3, 40, 4, "40 ms", kShort},      {4, 50, 5, "50 ms", kFirstEvent},
    {5, 60, 6, "60 ms", kShort},      {6, 80, 8, "80 ms", kShort},
    {7, 100, 10, "100 ms", kShort},   {8, 120, 12, "120 ms", kShort},
    {9, 140, 14, "140 ms", kShort},   {32, 160, 16, "160 ms", kShort},
    {10, 180, 18, "180 ms", kShort},  {11, 200, 20, "200 ms", kShort},
    {12, 500, 50, "500 ms", kShort},
};

// The milliseconds are cut to whole numbers, as two half periods at 60 Hz last 16.67 ms and stand
// as 16; the half periods are exact. Below one second a code can mean different times in the two
// tables: code 12 is 183 ms here but 500 ms at 50 Hz.
constexpr TimeBaseRow kShort60[] = {
    {1, 8, 1, "8 ms", kFirstEvent},  {2, 16, 2, "16 ms", kShort},
    {3, 33, 4, "33 ms", kShort},     {4, 50, 6, "50 ms", kShort},
    {5, 66, 8, "66 ms", kShort},     {6, 83, 10, "83 ms", kShort},
    {7, 100, 12, "100 ms", kShort},  {8, 116, 14, "116 ms", kShort},
    {9, 133, 16, "133 ms", kShort},  {10, 150, 18, "150 ms", kShort},
    {11, 166, 20, "166 ms", kShort}, {12, 183, 22, "183 ms", kShort},
    {13, 200, 24, "200 ms", kShort}, {14, 500, 60, "500 ms", kShort},
};

constexpr auto kTable50 = Table(kShort50, 10);  // 10 half periods per 100 ms
constexpr auto kTable60 = Table(kShort60, 12);

// The pointer leads into a constant table and stays valid for the whole run.
template <typename Match>
const TimeBaseRow* FirstRow(int32_t frequencyCode, Match match)
{
    for (const TimeBaseRow& row : TimeBaseTable(frequencyCode))
        if (match(row))
            return &row;
    return nullptr;
}

}  // namespace

std::span<const TimeBaseRow> TimeBaseTable(int32_t frequencyCode)
{
    if (frequencyCode == 1)
        return kTable50;
    return kTable60;
}

const TimeBaseRow* TimeBaseByCode(int32_t frequencyCode, int32_t code)
{
    return FirstRow(frequencyCode, [code](const TimeBaseRow& row) { return row.code == code; });
}

// 600000 ms stands in the rows with codes 26 and 30; the search gives 26, which comes first.
const TimeBaseRow* TimeBaseByMilliseconds(int32_t frequencyCode, int64_t milliseconds)
{
    return FirstRow(frequencyCode, [milliseconds](const TimeBaseRow& row) {
        return row.milliseconds == milliseconds;
    });
}

const TimeBaseRow* TimeBaseByHalfPeriods(int32_t frequencyCode, int64_t halfPeriods)
{
    return FirstRow(frequencyCode, [halfPeriods](const TimeBaseRow& row) {
        return row.halfPeriods == halfPeriods;
    });
}

// No row has 0 ms, so a result of 0 clearly means an unknown code.
int32_t TimeBaseMilliseconds(int32_t frequencyCode, int32_t code)
{
    const TimeBaseRow* row = TimeBaseByCode(frequencyCode, code);
    return row ? row->milliseconds : 0;
}

}  // namespace korqdev
