#pragma once

#include "KORPROJECT/measdata/MeasDataElem.h"
#include "VASKO32/time/VkTime.h"
#include "WVS/mmfile/MMFile.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

// A value record with its tag.
inline constexpr uint32_t kMeasValueRecordSize = 1 + sizeof(MDValueData);
// No size limit.
inline constexpr uint32_t kMeasNoSizeLimit = 0xFFFFFFFF;
// A record is written at the start instead when its position plus this
// reaches the size limit.
inline constexpr uint32_t kMeasWrapMargin = 84;
// The largest position a file reaches: seeks take a signed 32-bit offset, so a
// file without limit wraps below it.
inline constexpr uint32_t kMeasLargestPosition = 0x7FFFFFFF;

// One of the two measurement data files. Opened for reading only, it is
// mapped once and reads come from the mapping; opened for writing it is not
// mapped, every record (or block of records up to the ring's wrap) goes to the
// file in one write, and the file keeps its position itself instead of asking
// the kernel for it.
class CMeasDataFile : public CMMFile {
public:
    // Throws CFileException when the file cannot be opened.
    CMeasDataFile(const char* path, unsigned flags, uint32_t sizeLimit);

    // Reads one tagged record at the position and gives its tag.
    bool ReadElem(uint8_t& tag, MeasDataElem& element);
    // The same into a new element, which the caller owns in every case.
    bool ReadNewElem(uint8_t& tag, std::unique_ptr<MeasDataElem>& element);
    // Goes to the start first when the record would come too close to the
    // size limit.
    bool WriteElem(MeasDataElem& element);
    // The records in order, as WriteElem writes them one by one, in one write
    // per stretch up to the wrap; false at the first one not valid to store,
    // which ends the block (its bytes are written as WriteElem writes them).
    // False too when the file refuses a write (a full disk): the records
    // written whole before it stay, and the next write starts where the
    // record the failure tore began.
    bool WriteElems(std::span<const MeasDataElem> elements);
    // The system's error number of the last write that failed; 0 after one
    // that succeeded.
    int LastWriteError() const { return m_writeError; }

    // Channel records right behind a device record at the start; the position
    // is kept.
    uint32_t CountChannels();
    // Reads from the position to the end: the span of the value records' time
    // stamps (untouched without one) and the number of records read.
    uint32_t ScanTimeRange(VkTime& first, VkTime& last);

    // The name and path as opened, also while reads come from the mapping.
    std::string GetFileName() const override { return CFile::GetFileName(); }
    std::string GetFilePath() const override { return CFile::GetFilePath(); }

    uint32_t GetSizeLimit() const { return m_sizeLimit; }
    // Whether a record at that position goes to the start instead.
    bool WrapsAt(uint32_t position) const;

    uint32_t GetPosition() const override;
    uint32_t Seek(int32_t offset, unsigned from) override;
    unsigned Read(void* buffer, unsigned count) override;
    void Write(const void* buffer, unsigned count) override;
    void Close() override;

private:
    // One write of records that begin at those offsets of the bytes.
    void WriteStretch(uint32_t position, const std::string& bytes, const std::vector<uint32_t>& recordStarts);
    // After a failed write: back to the start of the record it tore; the torn
    // bytes go only when they end the file (older records of a ring behind
    // them stay).
    void ReturnToTornRecord(uint32_t position, const std::vector<uint32_t>& recordStarts);

    uint32_t m_sizeLimit;
    int m_writeError = 0;
    // Empty while unknown (opened, after a failure): the file is asked once.
    mutable std::optional<uint32_t> m_position;
};
