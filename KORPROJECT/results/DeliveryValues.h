#pragma once

#include "KORPROJECT/measdata/MeasDataElem.h"
#include "KORPROJECT/measdata/RepeatedValues.h"

#include <vector>

class MeasDataFilePair;

// The value records that the channel receivers of one device gather from one
// delivery of the recorder, appended to the device's pair in one call when the
// delivery ends, less what a fetch that started over sends again. Used under
// the device library's delivery lock only.
class DeliveryValues {
public:
    explicit DeliveryValues(MeasDataFilePair& pair) : m_pair(pair), m_repeats(pair) {}

    void Add(const MeasDataElem& value) { m_values.push_back(value); }
    // Appends what was gathered and starts over; false when the pair refused
    // it.
    bool Append();
    // The system's error number of the last append the file refused, 0 after
    // one it took.
    int WriteError() const;

private:
    MeasDataFilePair& m_pair;
    RepeatedValues m_repeats;
    std::vector<MeasDataElem> m_values;
};
