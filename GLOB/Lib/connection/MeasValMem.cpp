/*
 * Walks blocks of fixed-size measured-value records, one record per GetNextValue call, with the
 * position kept in the caller's index rather than in the object. Both record forms share the
 * layout of the first seven bytes and differ in how the time follows. The serial walk may rewrite
 * a record's time in place, so its block must be writable.
 */
#include "Lib/connection/MeasValMem.h"

#include "VASKO32/time/VkTime.h"

#include <cstring>

namespace {

constexpr uint32_t kMsPerMinute = 60000;

uint32_t Little(const unsigned char* p, int bytes)
{
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

void PutMemLittle(unsigned char* p, int bytes, uint32_t v)
{
    for (int i = 0; i < bytes; ++i, v >>= 8)
        p[i] = static_cast<unsigned char>(v & 0xFF);
}

}  // namespace

bool CMeasValMem::GetNextValue(int&, MeasValItemTp&) { return false; }

bool CSerialMeasValMem::GetNextValue(int& index, MeasValItemTp& item)
{
    // A trailing part record is not read: 30 bytes hold indexes 0 and 1, as index 2 would need 36.
    if (index < 0 || uint64_t(index + 1) * kRecordSize > GetSize())
        return false;
    unsigned char* record = GetPtr() + uint32_t(index) * kRecordSize;
    ++index;
    item.pnu = uint16_t(Little(record, 2));
    item.subIndex = record[2];
    uint32_t minutes = Little(record + 7, 3);
    uint32_t ms = Little(record + 10, 2);
    // A device may carry whole minutes in the milliseconds; kept corrected.
    if (ms > kMsPerMinute) {
        // 65000 ms becomes one more minute and 5000 ms; it is written back, so a second walk finds
        // the record already corrected.
        minutes += ms / kMsPerMinute;
        ms %= kMsPerMinute;
        PutMemLittle(record + 7, 3, minutes);
        PutMemLittle(record + 10, 2, ms);
    }
    float value = 0;
    const uint32_t bits = Little(record + 3, 4);
    std::memcpy(&value, &bits, sizeof value);
    static const uint32_t epoch = VkTime(1999, 1, 1, 0, 0, 0, 0).GetStdTimeSec();
    item.value = VkValue(value, VkTime(epoch + minutes * 60 + ms / 1000, uint16_t(ms % 1000)));
    return true;
}

bool CPBMeasValMem::GetNextValue(int& index, MeasValItemTp& item)
{
    if (index < 0 || uint64_t(index + 1) * kRecordSize > GetSize())
        return false;
    const unsigned char* record = GetPtr() + uint32_t(index) * kRecordSize;
    ++index;
    item.pnu = uint16_t(Little(record, 2));
    item.subIndex = record[2];
    float value = 0;
    const uint32_t bits = Little(record + 3, 4);
    std::memcpy(&value, &bits, sizeof value);
    item.value = VkValue(value, VkTime(Little(record + 7, 4), uint16_t(Little(record + 11, 2))));
    return true;
}
