/*
 * Puts a start and an end byte around an inner converter's output, and strips them before handing
 * the content back to it. Without an inner converter, because none was given or its Copy returned
 * null, conversions and sizes give -1; ReadToEnd works regardless.
 */
#include "WVS/convert/FramedASCIIBinConv.h"

#include <climits>
#include <cstring>

CFramedASCIIBinConv::CFramedASCIIBinConv(CASCIIBinConv* inner) : m_inner(inner ? inner->Copy(inner) : nullptr) {}

CFramedASCIIBinConv::~CFramedASCIIBinConv() = default;

int CFramedASCIIBinConv::BinToASCII(unsigned char* source, int n, unsigned char* target, int targetLength)
{
    if (!m_inner || !target || targetLength < 2)
        return -1;
    const int written = m_inner->BinToASCII(source, n, target + 1, targetLength - 2);
    if (written < 0)
        return written;
    // The delimiters go in last: in an in-place conversion target[0] is a source byte until the
    // inner call has read it.
    target[0] = kStx;
    target[written + 1] = kEtx;
    return written + 2;
}

int CFramedASCIIBinConv::ASCIIToBin(unsigned char* source, int n, unsigned char* target, int targetLength)
{
    if (!m_inner || !source || n < 2 || source[0] != kStx)
        return -1;
    // The first ETX ends the frame, so the inner converter's characters must not include 0x03;
    // bytes after it are ignored.
    const void* etx = std::memchr(source + 1, kEtx, size_t(n - 1));
    if (!etx)
        return -1;
    const int end = int(static_cast<const unsigned char*>(etx) - source);
    if (!target && targetLength == 0) {
        target = source;
        targetLength = end + 3;
    }
    return m_inner->ASCIIToBin(source + 1, end - 1, target, targetLength);
}

int CFramedASCIIBinConv::ASCIISize(int n)
{
    if (!m_inner)
        return -1;
    const int size = m_inner->ASCIISize(n);
    if (size < 0)
        return size;
    return size > INT_MAX - 2 ? -1 : size + 2;
}

// The length counts both delimiters: a frame of 6 leaves 4 characters for the inner converter to
// size.
int CFramedASCIIBinConv::BinSize(int n) { return m_inner && n > 1 ? m_inner->BinSize(n - 2) : -1; }

unsigned char CFramedASCIIBinConv::GetStartDelimiter() { return kStx; }

uint32_t CFramedASCIIBinConv::ReadToEnd(unsigned char* buffer, uint32_t length)
{
    if (!buffer || length == 0 || buffer[0] != kStx)
        return 0;
    const void* etx = std::memchr(buffer, kEtx, length);
    return etx ? uint32_t(static_cast<const unsigned char*>(etx) - buffer) + 1 : 0;
}

CASCIIBinConv* CFramedASCIIBinConv::Copy(CASCIIBinConv*) { return nullptr; }
