#pragma once

#include "KORPROJECT/measdata/ExportData.h"
#include "PLATFORM/text/LocaleTimeSeparators.h"
#include "VASKO32/time/VkTime.h"

#include <map>
#include <memory>
#include <string>
#include <optional>

// Writer of a cyclic quantity: a table with one row per time stamp and one
// column per channel index of the quantity's channel records.
class ExportDataCont : public ExportData {
public:
    ExportDataCont(std::string path, uint16_t type, ExportProgress* progress);

    void Open() override;
    void Close() override;
    // Channel records give the columns; value records fill rows.
    void Write(std::unique_ptr<MeasDataElem> record) override;

private:
    void WriteRow();
    void WriteHeader();

    std::map<int, uint16_t> m_columns;  // channel index to its measured-value type
    std::map<int, std::unique_ptr<MeasDataElem>> m_row;
    std::optional<VkTime> m_rowTime;  // none between rows
    bool m_headerPending = true;
    plat::TimeSeparators m_separators;
    std::string m_decimalSeparator;
};
