#pragma once

#include "KORPROJECT/measdata/MeasDataElem.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

class CMeasDataFile;
class MeasDataFilePair;

// Appends the value records of a recorder's deliveries to a pair, leaving out
// what a fetch that starts over sends again. A recorder gives its values up
// only when a fetch completes, so a fetch cut short (a kill, a full disk, a
// broken line) is followed by one that begins with values already stored.
//
// The leading values of a delivery that repeat, record for record, a run of
// stored records ending with the newest one in DATA.kqv are not appended
// again; from the first value that differs on everything is appended (older
// ones too). A repeat may go on over several deliveries: nothing of it is
// kept in memory but positions in the file, which is read back to compare.
class RepeatedValues {
public:
    explicit RepeatedValues(MeasDataFilePair& pair) : m_pair(pair) {}

    // False when the file refused a write.
    bool Append(std::span<const MeasDataElem> values);

private:
    // DATA.kqv as a ring, oldest record first: the records behind the write
    // position (once it wrapped), then those before it.
    struct Ring {
        uint32_t writePosition;
        uint32_t olderCount;  // records behind the write position
        uint32_t count;
        uint32_t Offset(uint32_t index) const;
    };
    CMeasDataFile& DataFile();
    Ring RingNow();
    // Reads count records from the ring index on into bytes (18 each); false
    // when one is no value record.
    bool ReadStored(const Ring& ring, uint32_t index, uint32_t count, std::string& bytes);
    // The farthest back of the stored records equal to the value, searched
    // from the newest back to the first one older than the value.
    std::optional<uint32_t> FindRepeatStart(const Ring& ring, const MeasDataElem& value);
    // How many of the values from `from` on go on the run at m_next.
    size_t Follow(std::span<const MeasDataElem> values, size_t from);
    // Whether the value is the run's first record.
    bool StartsTheRun(const MeasDataElem& value);
    // The held-back part of a run that turned out not to end with the newest
    // record: it is new after all.
    bool AppendHeld();

    MeasDataFilePair& m_pair;
    // While the deliveries follow a stored run: the ring as it was when the
    // run was found, the run's start and the next record to compare.
    std::optional<Ring> m_ring;
    uint32_t m_start = 0;
    uint32_t m_next = 0;
};
