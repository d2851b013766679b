/*
 * Reads and writes tagged records in a file used as a ring: a block is gathered in memory and
 * written in stretches, going on at the start once a record comes too near the size limit. Seek,
 * Read and Write empty m_position before they call CMMFile, so a call that throws leaves it
 * unknown and the next GetPosition asks the file again. WriteElems turns a failed write into false
 * and an error number, after the file has gone back to the torn record.
 */
#include "KORPROJECT/measdata/MeasDataFile.h"

#include "PLATFORM/dialogs/WaitCursor.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

bool ForWriting(unsigned flags) { return flags & (CFile::modeWrite | CFile::modeReadWrite); }

// The mapping's view stays with CMMFile, which serves the reads from it.
void*& UnusedView()
{
    // One per thread, so that files opened on different threads don't share the variable.
    thread_local void* view = nullptr;
    return view;
}

}  // namespace

CMeasDataFile::CMeasDataFile(const char* path, unsigned flags, uint32_t sizeLimit)
    : CMMFile(path, flags, FILE_MAP_READ, UnusedView(), ForWriting(flags)), m_sizeLimit(sizeLimit)
{
}

// Value records, nearly all there are, take one read: the size of one is read
// at once and given back when it holds another record.
bool CMeasDataFile::ReadElem(uint8_t& tag, MeasDataElem& element)
{
    char record[kMeasValueRecordSize];
    const unsigned got = Read(record, sizeof record);
    if (got == sizeof record && uint8_t(record[0]) == kMeasTagValue) {
        element.SetType(kMeasTagValue);
        std::memcpy(&element.Value(), record + 1, sizeof(MDValueData));
        tag = kMeasTagValue;
        return true;
    }
    // Steps back over what was read, so that the tagged read starts at the record's first byte. At
    // the end of the file nothing was read, and element.Read then sets the tag to none.
    if (got > 0)
        Seek(-int32_t(got), current);
    const bool read = element.Read(*this);
    tag = element.GetType();
    return read;
}

bool CMeasDataFile::ReadNewElem(uint8_t& tag, std::unique_ptr<MeasDataElem>& element)
{
    element = std::make_unique<MeasDataElem>();
    return ReadElem(tag, *element);
}

bool CMeasDataFile::WrapsAt(uint32_t position) const
{
    const uint64_t limit = std::min(m_sizeLimit, kMeasLargestPosition);
    // With a limit of 1000, a record at 915 still fits (999) and one at 916 goes to the start.
    // Without a limit the wrap comes at 2147483647 - 84 = 2147483563. The sum is 64 bits wide so
    // that it cannot overflow.
    return uint64_t(position) + kMeasWrapMargin >= limit;
}

bool CMeasDataFile::WriteElem(MeasDataElem& element)
{
    return WriteElems(std::span<const MeasDataElem>(&element, 1));
}

bool CMeasDataFile::WriteElems(std::span<const MeasDataElem> elements)
{
    std::string bytes;
    std::vector<uint32_t> starts;
    uint32_t position = GetPosition();
    bool valid = true;
    m_writeError = 0;
    try {
        for (const MeasDataElem& element : elements) {
            // Position is where the gathered bytes will begin in the file, so the sum is where
            // this record would begin.
            if (WrapsAt(position + uint32_t(bytes.size()))) {
                // What was gathered belongs before the wrap and must be written before the seek to
                // the start.
                WriteStretch(position, bytes, starts);
                bytes.clear();
                starts.clear();
                SeekToBegin();
                position = 0;
            }
            starts.push_back(uint32_t(bytes.size()));
            if (!element.AppendTo(bytes)) {
                starts.pop_back();
                valid = false;
                break;
            }
        }
        WriteStretch(position, bytes, starts);
    } catch (const CFileException& failure) {
        // An error without a system number becomes EIO, since 0 stands for success.
        m_writeError = failure.m_lOsError > 0 ? failure.m_lOsError : EIO;
        return false;
    }
    return valid;
}

void CMeasDataFile::WriteStretch(uint32_t position, const std::string& bytes, const std::vector<uint32_t>& recordStarts)
{
    if (bytes.empty())
        return;
    try {
        Write(bytes.data(), unsigned(bytes.size()));
    } catch (const CFileException&) {
        ReturnToTornRecord(position, recordStarts);
        throw;
    }
}

void CMeasDataFile::ReturnToTornRecord(uint32_t position, const std::vector<uint32_t>& recordStarts)
{
    try {
        const uint32_t reached = CMMFile::GetPosition();
        uint32_t torn = position;
        // Finds the last record that begins at or before the point reached. With position 100 and
        // starts 0, 20 and 40, a write that stopped at 130 gives 120: the first record is whole,
        // the second torn.
        for (uint32_t start : recordStarts)
            if (position + start <= reached)
                torn = position + start;
        if (reached >= GetLength())
            SetLength(torn);
        // After SetLength, so that the next write begins at the torn record whether or not the
        // file was cut.
        Seek(int32_t(torn), begin);
    } catch (const CFileException&) {
        // The position stays unknown; the write's own failure is reported.
    }
}

uint32_t CMeasDataFile::GetPosition() const
{
    if (!m_position)
        m_position = CMMFile::GetPosition();
    return *m_position;
}

uint32_t CMeasDataFile::Seek(int32_t offset, unsigned from)
{
    m_position.reset();
    m_position = CMMFile::Seek(offset, from);
    return *m_position;
}

unsigned CMeasDataFile::Read(void* buffer, unsigned count)
{
    const uint32_t start = GetPosition();
    m_position.reset();
    const unsigned read = CMMFile::Read(buffer, count);
    m_position = start + read;
    return read;
}

void CMeasDataFile::Write(const void* buffer, unsigned count)
{
    const uint32_t start = GetPosition();
    m_position.reset();
    CMMFile::Write(buffer, count);
    // Write returns no count: it throws or has written everything.
    m_position = start + count;
}

void CMeasDataFile::Close()
{
    m_position.reset();
    CMMFile::Close();
}

uint32_t CMeasDataFile::CountChannels()
{
    const uint32_t position = GetPosition();
    SeekToBegin();
    MeasDataElem element;
    uint8_t tag = kMeasTagNone;
    uint32_t count = 0;
    // The first record that is not a channel ends the count, so channels of a later device don't
    // enter it.
    if (ReadElem(tag, element) && tag == kMeasTagDevice)
        while (ReadElem(tag, element) && tag == kMeasTagChannel)
            ++count;
    Seek(int32_t(position), begin);
    return count;
}

uint32_t CMeasDataFile::ScanTimeRange(VkTime& first, VkTime& last)
{
    CWaitCursor wait;
    MeasDataElem element;
    uint8_t tag = kMeasTagNone;
    uint32_t count = 0;
    bool any = false;
    VkTime earliest(0, 0);
    VkTime latest(0, 0);
    while (ReadElem(tag, element)) {
        // Counts records of every kind, while only value records move the time span.
        ++count;
        if (tag != kMeasTagValue)
            continue;
        // Every stamp is compared, because in a wrapped ring the first and last records need not
        // be the oldest and newest.
        const VkTime stamp(element.Value().seconds, element.Value().milliseconds);
        if (!any) {
            earliest = latest = stamp;
            any = true;
        } else if (stamp < earliest) {
            earliest = stamp;
        } else if (stamp > latest) {
            latest = stamp;
        }
    }
    if (!any)
        earliest = latest = VkTime();  // the current time
    first = earliest;
    last = latest;
    return count;
}
