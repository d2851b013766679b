#pragma once

#include "COMM/core/CommTypes.h"
#include "PLATFORM/Export.h"

// The measured-value reply of a recorder slave in the DP port's optimised
// auto mode: a date header at bytes 9-11 (day, month, year) and 12-byte value
// entries from byte 12 (id, sub-index, value, milliseconds within the minute,
// minute, hour, day).
namespace comm {

constexpr int kValueRecordSize = 13;
constexpr int kMaxValueRecords = 21;

// Whether a reply carries no value: its first entry's id is 0 or missing.
ZEB_EXPORT bool ValueReplyEmpty(const BYTE* reply, int length);

// Decodes the entries that lie wholly inside the reply into 13-byte records
// (id, sub-index, value, seconds since 1970 UTC, milliseconds); the count.
ZEB_EXPORT int DecodeValueReply(const BYTE* reply, int length, BYTE (&records)[kMaxValueRecords * kValueRecordSize]);

}  // namespace comm
