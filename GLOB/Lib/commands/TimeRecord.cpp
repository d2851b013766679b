/*
 * Packs a time, taken as local civil time, into the recorder's seven-byte record, refusing a year
 * out of range before it writes a byte.
 */
#include "Lib/commands/TimeRecord.h"

#include "COMM/core/CommResults.h"
#include "PLATFORM/time/Clock.h"

namespace korqdev {

uint32_t MakeTimeRecord(std::time_t time, TimeRecord& record)
{
    const plat::CivilTime local = plat::LocalCivil(time);
    if (local.year < kFirstRecordYear || local.year > kLastRecordYear)
        return comm::kInvalidArgument;
    // 37 seconds give 37000, hex 9088, stored as 88 then 90.
    const uint32_t ms = uint32_t(local.second) * 1000;
    record.bytes[0] = uint8_t(ms & 0xFF);
    record.bytes[1] = uint8_t(ms >> 8);
    record.bytes[2] = uint8_t(local.minute & 0x3F);
    record.bytes[3] = uint8_t(local.hour & 0x1F);
    record.bytes[4] = uint8_t(local.day & 0x1F);
    record.bytes[5] = uint8_t(local.month & 0x0F);
    // 1999 becomes 99 and 2024 becomes 24.
    record.bytes[6] = uint8_t((local.year >= 2000 ? local.year - 2000 : local.year - 1900) & 0x7F);
    return comm::kOk;
}

}  // namespace korqdev
