/*
 * Compares deliveries with the records already in DATA.kqv and appends what is new. Append looks
 * for a stored record equal to the first value, and Follow moves m_next along while values and
 * records agree. A run that reaches the newest record is left out; one that breaks off earlier is
 * appended by AppendHeld. This code writes nothing while m_ring is set, so the snapshot of the
 * ring holds from one delivery to the next.
 */
#include "KORPROJECT/measdata/RepeatedValues.h"

#include "KORPROJECT/measdata/MeasDataFilePair.h"
#include "PLATFORM/files/FileException.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Stored records are read back this many at a time; a search back from the
// newest starts with a few (most deliveries need one) and takes ever more.
constexpr uint32_t kReadBatch = 64;
constexpr uint32_t kFirstSearchBatch = 8;
constexpr uint32_t kLargestSearchBatch = 512;

std::string BytesOf(const MeasDataElem& value)
{
    std::string bytes;
    value.AppendTo(bytes);
    return bytes;
}

// The tag byte in front is skipped, leaving 17 of the record's 18 bytes; memcpy copes with any
// alignment.
MDValueData BodyOf(const char* record)
{
    MDValueData body;
    std::memcpy(&body, record + 1, sizeof body);
    return body;
}

VkTime StampOf(const MDValueData& body) { return VkTime(body.seconds, body.milliseconds); }

}  // namespace

uint32_t RepeatedValues::Ring::Offset(uint32_t index) const
{
    return index < olderCount ? writePosition + index * kMeasValueRecordSize
                              : (index - olderCount) * kMeasValueRecordSize;
}

// Used without a null check, as Append turns to the helpers only once the pair has given it a DATA
// file.
CMeasDataFile& RepeatedValues::DataFile()
{
    CMeasDataFile* data = nullptr;
    m_pair.GetFile(kMeasTagValue, data);
    return *data;
}

// With length 90 and position 36, 3 records lie behind the position and 2 before it: indexes 0 to
// 2 map to offsets 36, 54 and 72, indexes 3 and 4 to 0 and 18. While the position is the file's
// end, the older part is empty.
RepeatedValues::Ring RepeatedValues::RingNow()
{
    CMeasDataFile& data = DataFile();
    const uint32_t position = data.GetPosition();
    const uint32_t length = data.GetLength();
    const uint32_t older = length > position ? (length - position) / kMeasValueRecordSize : 0;
    return {position, older, older + position / kMeasValueRecordSize};
}

bool RepeatedValues::ReadStored(const Ring& ring, uint32_t index, uint32_t count, std::string& bytes)
{
    CMeasDataFile& data = DataFile();
    bytes.assign(size_t(count) * kMeasValueRecordSize, '\0');
    bool read = true;
    try {
        // RingNow takes this position as the write position, so it is put back after reading.
        const uint32_t back = data.GetPosition();
        for (size_t at = 0; read && count > 0;) {
            // A stretch ends where the records behind the write position end.
            const uint32_t stretch = index < ring.olderCount ? std::min(count, ring.olderCount - index) : count;
            const unsigned size = stretch * kMeasValueRecordSize;
            data.Seek(int32_t(ring.Offset(index)), CFile::begin);
            read = data.Read(bytes.data() + at, size) == size;
            at += size;
            index += stretch;
            count -= stretch;
        }
        data.Seek(int32_t(back), CFile::begin);
    } catch (const CFileException&) {
        return false;  // compared as a record that differs: the values are appended
    }
    for (size_t at = 0; read && at < bytes.size(); at += kMeasValueRecordSize)
        read = uint8_t(bytes[at]) == kMeasTagValue;
    return read;
}

std::optional<uint32_t> RepeatedValues::FindRepeatStart(const Ring& ring, const MeasDataElem& value)
{
    const std::string wanted = BytesOf(value);
    const VkTime stamp = StampOf(value.Value());
    std::optional<uint32_t> start;
    std::string stored;
    uint32_t batch = kFirstSearchBatch;
    // Over 100 records the batches cover indexes 92 to 99, 76 to 91, 44 to 75 and 0 to 43.
    for (uint32_t end = ring.count; end > 0; batch = std::min(2 * batch, kLargestSearchBatch)) {
        const uint32_t from = end > batch ? end - batch : 0;
        if (!ReadStored(ring, from, end - from, stored))
            return start;
        for (uint32_t i = end - from; i-- > 0;) {
            const char* record = stored.data() + size_t(i) * kMeasValueRecordSize;
            // A recorder hands its values out oldest first: a repeat cannot
            // begin before a stored value older than its first.
            if (StampOf(BodyOf(record)) < stamp)
                return start;
            // The search goes on after a match, so an older equal record replaces a newer one as
            // the start.
            if (wanted.compare(0, kMeasValueRecordSize, record, kMeasValueRecordSize) == 0)
                start = from + i;
        }
        end = from;
    }
    return start;
}

size_t RepeatedValues::Follow(std::span<const MeasDataElem> values, size_t from)
{
    std::string stored;
    size_t matched = 0;
    while (from + matched < values.size() && m_next < m_ring->count) {
        const uint32_t batch =
            uint32_t(std::min<size_t>({kReadBatch, values.size() - from - matched, m_ring->count - m_next}));
        if (!ReadStored(*m_ring, m_next, batch, stored))
            return matched;
        // m_next advances only past equal records; after a difference it names the record that
        // failed to match.
        for (uint32_t i = 0; i < batch; ++i, ++matched, ++m_next)
            if (stored.compare(size_t(i) * kMeasValueRecordSize, kMeasValueRecordSize,
                               BytesOf(values[from + matched])) != 0)
                return matched;
    }
    return matched;
}

bool RepeatedValues::StartsTheRun(const MeasDataElem& value)
{
    std::string stored;
    return ReadStored(*m_ring, m_start, 1, stored) && stored == BytesOf(value);
}

bool RepeatedValues::AppendHeld()
{
    // Indexes are resolved with this copy, not with the position that the appends below move on.
    const Ring ring = *m_ring;
    const uint32_t end = m_next;
    // Cleared before anything can fail, so the loop in Append ends and the next delivery starts a
    // new search.
    m_ring.reset();
    std::string stored;
    std::vector<MeasDataElem> held;
    for (uint32_t index = m_start; index < end; index += kReadBatch) {
        const uint32_t batch = std::min(kReadBatch, end - index);
        if (!ReadStored(ring, index, batch, stored))
            return true;  // what cannot be read back stays as it is stored
        held.assign(batch, MeasDataElem(kMeasTagValue));
        for (uint32_t i = 0; i < batch; ++i)
            held[i].Value() = BodyOf(stored.data() + size_t(i) * kMeasValueRecordSize);
        if (!m_pair.Append(std::span<const MeasDataElem>(held)))
            return false;
    }
    return true;
}

// With A B C D stored, the delivery C D E follows the run from C to the newest record, and only E
// is appended. The delivery C X breaks off at X before D is reached, so AppendHeld appends C again
// and X follows it.
bool RepeatedValues::Append(std::span<const MeasDataElem> values)
{
    CMeasDataFile* data = nullptr;
    if (!m_pair.GetFile(kMeasTagValue, data) || !data)
        return m_pair.Append(values);  // refused: there is no file to compare with
    if (values.empty())
        return true;
    // While a run is being followed no new search is made, and a search looks only for the
    // delivery's first value.
    if (!m_ring) {
        const Ring ring = RingNow();
        if (const std::optional<uint32_t> start = FindRepeatStart(ring, values.front())) {
            m_ring = ring;
            m_start = m_next = *start;
        }
    }
    size_t from = 0;
    while (m_ring) {
        from += Follow(values, from);
        if (m_next == m_ring->count) {
            m_ring.reset();  // the repeat reached the newest record: it is over
            break;
        }
        if (from == values.size())
            return true;  // the repeat goes on in the next delivery
        // With m_next still at m_start, Follow has just failed on that very record, so asking
        // again could not bring the loop forward.
        if (m_next != m_start && StartsTheRun(values[from])) {
            m_next = m_start;  // the fetch started over once more
            continue;
        }
        // A run without a matched record has nothing held back; the call then only clears m_ring.
        if (!AppendHeld())
            return false;
    }
    return m_pair.Append(values.subspan(from));
}
