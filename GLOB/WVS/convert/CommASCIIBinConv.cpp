#include "WVS/convert/CommASCIIBinConv.h"

#include <climits>
#include <cstdint>

namespace {
constexpr unsigned char kBase = 0x40;
constexpr unsigned char kLow6 = 0x3F;
constexpr int kGroupBytes = 3;
constexpr int kGroupChars = 4;

// Bits of the head that carry the top bits of byte i of a group.
int HeadShift(int i) { return 4 - 2 * i; }

bool Overlaps(const unsigned char* a, int aLength, const unsigned char* b, int bLength)
{
    return a < b + bLength && b < a + aLength;
}
}  // namespace

// Sizes are computed in 64 bits: 4n and 3n overflow int long before the
// results do. A result that does not fit int is -1.
int CCommASCIIBinConv::ASCIISize(int n)
{
    if (n <= 0)
        return n;
    const int64_t size = (int64_t{kGroupChars} * n + kGroupBytes - 1) / kGroupBytes;
    return size > INT_MAX ? -1 : int(size);
}

int CCommASCIIBinConv::BinSize(int n) { return n > 0 ? int(int64_t{kGroupBytes} * n / kGroupChars) : n; }

// Works from the last group to the first, so a target at or behind the
// source never overwrites bytes still to be read.
int CCommASCIIBinConv::BinToASCII(unsigned char* source, int n, unsigned char* target, int targetLength)
{
    if (n < 1)
        return 0;
    const int size = ASCIISize(n);
    if (size < 0 || !source || !target || targetLength < size)
        return -1;
    if (target < source && Overlaps(target, size, source, n))
        return -1;

    for (int group = (n - 1) / kGroupBytes; group >= 0; --group) {
        const int first = group * kGroupBytes;
        const int count = n - first < kGroupBytes ? n - first : kGroupBytes;
        unsigned char bytes[kGroupBytes];
        for (int i = 0; i < count; ++i)
            bytes[i] = source[first + i];
        unsigned char* out = target + group * kGroupChars;
        unsigned char head = kBase;
        for (int i = count - 1; i >= 0; --i) {
            head |= (bytes[i] >> 6) << HeadShift(i);
            out[1 + i] = kBase | (bytes[i] & kLow6);
        }
        out[0] = head;
    }
    return size;
}

// Works from the first group on, so a target at or before the source never
// overwrites characters still to be read.
int CCommASCIIBinConv::ASCIIToBin(unsigned char* source, int n, unsigned char* target, int targetLength)
{
    if (n <= 1)
        return 0;
    if (!target && targetLength == 0) {
        target = source;
        targetLength = n;
    }
    const int size = BinSize(n);
    if (!source || !target || targetLength < size)
        return -1;
    if (target > source && target < source + n)
        return -1;

    int written = 0;
    for (int first = 0; first < n; first += kGroupChars) {
        const int count = (n - first < kGroupChars ? n - first : kGroupChars) - 1;
        unsigned char chars[kGroupChars];
        for (int i = 0; i <= count; ++i)
            chars[i] = source[first + i];
        for (int i = 0; i < count; ++i)
            target[written++] = static_cast<unsigned char>(((chars[0] >> HeadShift(i)) & 3) << 6 | (chars[1 + i] & kLow6));
    }
    return written;
}

CASCIIBinConv* CCommASCIIBinConv::Copy(CASCIIBinConv* converter)
{
    return dynamic_cast<CCommASCIIBinConv*>(converter) ? new CCommASCIIBinConv : nullptr;
}
