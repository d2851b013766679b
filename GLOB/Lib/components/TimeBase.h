#pragma once

#include "Lib/components/ValueRange.h"
#include "PLATFORM/Export.h"

#include <array>
#include <cstdint>
#include <span>

// The averaging times a recorder offers, one table per network frequency.
// Components store a row's code; every lookup takes the first matching row.
namespace korqdev {

// In which list a page offers a row.
enum TimeBaseOffer {
    kOfferCommonFirst = 0,   // common settings, voltages and currents
    kOfferCommonSecond = 1,  // common settings, other quantities
    kOfferContinuous = 2,
    kOfferEventFirst = 3,
    kOfferEventSecond = 4,
    kOfferWork = 5,
};

// The codes of the rows.
inline constexpr ValueRange kTimeBaseCodes = Whole(1, 32);

struct TimeBaseRow {
    int32_t code;
    int32_t milliseconds;
    int32_t halfPeriods;
    const char* text;
    std::array<int32_t, 6> offer;
};

// Frequency code 1 gives the 50 Hz table, every other code the 60 Hz table.
ZEB_EXPORT std::span<const TimeBaseRow> TimeBaseTable(int32_t frequencyCode);

// The first row of the code, of the milliseconds or of the half periods;
// null when none has it.
ZEB_EXPORT const TimeBaseRow* TimeBaseByCode(int32_t frequencyCode, int32_t code);
ZEB_EXPORT const TimeBaseRow* TimeBaseByMilliseconds(int32_t frequencyCode, int64_t milliseconds);
ZEB_EXPORT const TimeBaseRow* TimeBaseByHalfPeriods(int32_t frequencyCode, int64_t halfPeriods);

// The row's milliseconds, 0 without a row.
ZEB_EXPORT int32_t TimeBaseMilliseconds(int32_t frequencyCode, int32_t code);

}  // namespace korqdev
