#pragma once

#include "PLATFORM/Export.h"

#include <cstdint>
#include <ctime>

// The recorder's binary time: the seven octets of IEC 60870-5-4 (milliseconds,
// minute, hour, day, month, year of century) with the day of the week, the
// summer-time and the invalid bits 0. The start record of a measurement is its
// last five octets, so seconds do not reach it.
namespace korqdev {

inline constexpr int kFirstRecordYear = 1980;  // year of century 80 ...
inline constexpr int kLastRecordYear = 2079;   // ... through 79

struct TimeRecord {
    uint8_t bytes[7] = {};

    const uint8_t* DeviceTime() const { return bytes; }
    const uint8_t* StartTime() const { return bytes + 2; }
};

// The record of a local time; 0, or 2 for a year the record cannot carry
// (it would read back as another century).
ZEB_EXPORT uint32_t MakeTimeRecord(std::time_t time, TimeRecord& record);

}  // namespace korqdev
