#include "COMM/ports/ProfiBusValueReply.h"

#include "PLATFORM/time/Civil.h"

#include <algorithm>
#include <cstdint>

namespace comm {

namespace {

constexpr int kHeaderDay = 9;
constexpr int kHeaderMonth = 10;
constexpr int kHeaderYear = 11;
constexpr int kFirstEntry = 12;
constexpr int kEntrySize = 12;

WORD Le16(const BYTE* p) { return WORD(p[0] | p[1] << 8); }

void PutLe(BYTE* p, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        p[i] = BYTE(value >> (8 * i));
}

}  // namespace

bool ValueReplyEmpty(const BYTE* reply, int length)
{
    return !reply || length < kFirstEntry + 2 || Le16(reply + kFirstEntry) == 0;
}

int DecodeValueReply(const BYTE* reply, int length, BYTE (&records)[kMaxValueRecords * kValueRecordSize])
{
    if (!reply || length < kFirstEntry)
        return 0;
    const int headerDay = reply[kHeaderDay] & 0x1F;
    const int headerMonth = reply[kHeaderMonth] & 0x0F;
    const int yearCode = reply[kHeaderYear] & 0x7F;
    const int headerYear = yearCode + (yearCode < 80 ? 2000 : 1900);

    int count = 0;
    // An entry counts only when it lies wholly inside the reply.
    for (int k = 0; k < kMaxValueRecords && kFirstEntry + kEntrySize * (k + 1) <= length; ++k) {
        const BYTE* entry = reply + kFirstEntry + kEntrySize * k;
        if (Le16(entry) == 0)
            break;
        const WORD ms = Le16(entry + 7);
        plat::CivilTime time;
        time.year = headerYear;
        time.month = headerMonth;
        time.day = entry[11] & 0x1F;
        time.hour = entry[10] & 0x1F;
        time.minute = entry[9] & 0x3F;
        time.second = ms / 1000;
        // Entries of the last days under a header of the 1st are from the month before.
        if (time.day > 27 && headerDay == 1 && --time.month == 0) {
            time.month = 12;
            --time.year;
        }
        // The device's clock time is taken as UTC; years 1980-2079 always fit.
        const int64_t seconds = plat::SecondsFromCivil(time);
        BYTE* out = records + kValueRecordSize * count++;
        std::copy(entry, entry + 7, out);  // id, sub-index, value
        PutLe(out + 7, uint32_t(seconds), 4);
        PutLe(out + 11, ms % 1000, 2);
    }
    return count;
}

}  // namespace comm
