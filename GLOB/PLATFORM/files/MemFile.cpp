/*
 * Keeps a file's contents in a vector with a separate position, which may lie past the end: Read
 * then returns 0, and Write fills the gap with zeros.
 */
#include "PLATFORM/files/MemFile.h"

#include <algorithm>
#include <cstring>

CMemFile::CMemFile(const void* bytes, uint32_t length)
    : m_bytes(static_cast<const unsigned char*>(bytes), static_cast<const unsigned char*>(bytes) + length)
{
}

uint32_t CMemFile::Seek(int32_t offset, unsigned from)
{
    int64_t base = 0;
    if (from == current)
        base = m_position;
    else if (from == end)
        base = int64_t(m_bytes.size());
    // Summed in 64 bits, so a result below 0 or above UINT32_MAX is caught before it is narrowed.
    const int64_t target = base + offset;
    if (target < 0 || target > int64_t(UINT32_MAX))
        throw CFileException(CFileException::badSeek, -1, m_strFileName);
    m_position = uint32_t(target);
    return m_position;
}

void CMemFile::SetLength(uint32_t length)
{
    m_bytes.resize(length);
    // Cutting 10 bytes to 4 moves a position of 7 back to 4.
    m_position = std::min(m_position, length);
}

unsigned CMemFile::Read(void* buffer, unsigned count)
{
    if (m_position >= m_bytes.size())
        return 0;
    const unsigned n = unsigned(std::min<size_t>(count, m_bytes.size() - m_position));
    std::memcpy(buffer, m_bytes.data() + m_position, n);
    m_position += n;
    return n;
}

void CMemFile::Write(const void* buffer, unsigned count)
{
    if (count == 0)
        return;
    if (uint64_t(m_position) + count > UINT32_MAX)
        throw CFileException(CFileException::diskFull, -1, m_strFileName);
    // With 10 bytes and position 12, writing 3 grows the vector to 15; bytes 10 and 11 become
    // zero.
    if (m_position + count > m_bytes.size())
        m_bytes.resize(m_position + count);
    std::memcpy(m_bytes.data() + m_position, buffer, count);
    m_position += count;
}

void CMemFile::Close()
{
    // The contents go too, so Bytes must be copied before closing.
    m_bytes.clear();
    m_position = 0;
}
