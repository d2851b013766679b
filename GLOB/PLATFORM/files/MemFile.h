#pragma once

#include "PLATFORM/Export.h"
#include "PLATFORM/files/File.h"

#include <cstdint>
#include <vector>

// A file over bytes in memory: the same interface as a file on disk, for code
// that reads or writes whole device files without touching the disk.
class ZEB_EXPORT CMemFile : public CFile {
public:
    CMemFile() = default;
    // Starts with a copy of the bytes, positioned at the start.
    CMemFile(const void* bytes, uint32_t length);

    uint32_t GetPosition() const override { return m_position; }
    uint32_t Seek(int32_t offset, unsigned from) override;
    void SetLength(uint32_t length) override;
    uint32_t GetLength() const override { return uint32_t(m_bytes.size()); }
    unsigned Read(void* buffer, unsigned count) override;
    void Write(const void* buffer, unsigned count) override;
    void Flush() override {}
    void Close() override;

    const std::vector<unsigned char>& Bytes() const { return m_bytes; }

private:
    std::vector<unsigned char> m_bytes;
    uint32_t m_position = 0;
};
