#pragma once

#include "KORPROJECT/measdata/ExportData.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>

// Writer of the ".pqi" section file: collects the records of at most
// (list limit + 1) channels per pass and writes one section per channel.
class ExportDataPQ : public ExportData {
public:
    ExportDataPQ(std::string path, ExportProgress* progress);

    void Close() override;
    // The device record is kept for the nominal values; channel and value
    // records join the list of their channel.
    void Write(std::unique_ptr<MeasDataElem> record) override;

    // A record of a further channel arrived while the lists were full: the
    // recording must be read once more.
    bool LimitReached() const { return m_limitReached; }
    // Writes a section per collected channel and empties the lists.
    void WriteSections();

    // 5000; tests lower it so that several passes run.
    static void SetListLimit(uint32_t limit);

private:
    using List = std::deque<std::unique_ptr<MeasDataElem>>;

    void WriteSection(uint32_t id, List& list);
    void WriteNominalValue(uint16_t type);

    std::map<uint32_t, List> m_lists;
    std::set<uint32_t> m_doneChannels;
    std::unique_ptr<MeasDataElem> m_device;
    uint32_t m_listLimit;
    bool m_limitReached = false;
};
