/*
 * Builds the text payloads of recorder commands and turns the recorder's packed binary time
 * records into 14 decimal digits. The functions share no state, and a conversion that fails
 * returns false with its output string left as it was.
 */
#include "Lib/connection/DeviceTelegram.h"

#include <cstdio>

namespace korqdev {

namespace {

constexpr int kHourFlag = 0x80;

std::string CalendarDigits(int day, int month, int year, int hour, int minute, int second)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d%02d%04d%02d%02d%02d", day, month, year, hour, minute, second);
    return text;
}

}  // namespace

bool FormatDigits(uint64_t value, int width, std::string& out)
{
    // Filled from the right: 42 at width 4 gives "0042", while 12345 leaves 1 over after four
    // digits and is refused.
    std::string text(size_t(width), '0');
    for (int i = width - 1; i >= 0; --i, value /= 10)
        text[size_t(i)] = char('0' + value % 10);
    if (value != 0)
        return false;
    out = text;
    return true;
}

std::string CommandPayload(const char* command, const std::string& data)
{
    std::string length;
    FormatDigits(data.size() % 10000, 4, length);
    return std::string(command, 2) + length + data;
}

int FullYear(int yearOfCentury) { return yearOfCentury >= 80 ? 1900 + yearOfCentury : 2000 + yearOfCentury; }

bool DeviceTimeDigits(const uint8_t record[7], std::string& digits)
{
    // Seconds travel as little-endian milliseconds and must be whole: bytes 0x78 0xE6 are 59000,
    // so second 59.
    const int ms = record[0] | (record[1] << 8);
    const int year = record[6] & 0x7F;
    if (ms % 1000 != 0 || ms >= 60000 || (record[3] & kHourFlag) || year > 99)
        return false;
    digits = CalendarDigits(record[4] & 0x1F, record[5] & 0x0F, FullYear(year), record[3] & 0x1F,
                            record[2] & 0x3F, ms / 1000);
    return true;
}

bool StartTimeDigits(const uint8_t record[5], std::string& digits)
{
    const int year = record[4] & 0x7F;
    if ((record[1] & kHourFlag) || year > 99)
        return false;
    digits = CalendarDigits(record[2] & 0x1F, record[3] & 0x0F, FullYear(year), record[1] & 0x1F,
                            record[0] & 0x3F, 0);
    return true;
}

}  // namespace korqdev
