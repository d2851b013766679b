#pragma once

#include "PLATFORM/Export.h"

#include <cstdint>
#include <string>

// The payloads of the recorder's command telegrams: two command characters,
// four decimal digits counting the data bytes, the data. Framing belongs to
// the communication library.
namespace korqdev {

constexpr uint32_t kTelegramTimeoutMs = 20000;
constexpr uint32_t kShortTelegramTimeoutMs = 10000;  // login, logout, identification, online values
constexpr uint32_t kCalibrationTimeoutMs = 40000;
constexpr size_t kPayloadHeadSize = 6;

// Zero-padded decimal digits; false when value needs more than width digits.
ZEB_EXPORT bool FormatDigits(uint64_t value, int width, std::string& out);
// Command characters, length field and data.
ZEB_EXPORT std::string CommandPayload(const char* command, const std::string& data);

// The 7-byte device time record as day, month, 4-digit year, hour, minute,
// second; false on an invalid record.
ZEB_EXPORT bool DeviceTimeDigits(const uint8_t record[7], std::string& digits);
// The 5-byte start time record as the same 14 digits with seconds "00".
ZEB_EXPORT bool StartTimeDigits(const uint8_t record[5], std::string& digits);
// Year of century 80-99 is 1980-1999, 0-79 is 2000-2079.
ZEB_EXPORT int FullYear(int yearOfCentury);

}  // namespace korqdev
