#pragma once

#include "KORPROJECT/measdata/ExportData.h"
#include "PLATFORM/text/LocaleTimeSeparators.h"

#include <deque>
#include <map>
#include <memory>
#include <string>

// Writer of an event quantity: per channel index a column of time-stamped
// values, written side by side when the writer is closed.
class ExportDataDist : public ExportData {
public:
    ExportDataDist(std::string path, uint16_t type, ExportProgress* progress);

    void Open() override;
    void Close() override;
    // Channel and value records join the list of their index.
    void Write(std::unique_ptr<MeasDataElem> record) override;

private:
    using Column = std::deque<std::unique_ptr<MeasDataElem>>;

    void WriteAllLines();
    void WriteHeader();
    // Writes one line; false when no list held a record any more.
    bool WriteDataLine();
    std::string Cell(Column& column);
    // Calls cell for the columns in ascending order as far as index 40, and
    // gap for each index without a column before the next one.
    template <typename CellFn>
    void ForEachColumn(CellFn cell, std::string& line);

    std::map<int, Column> m_columns;
    plat::TimeSeparators m_separators;
    std::string m_decimalSeparator;
};
