/*
 * Turns value records into table rows by gathering the values of one time stamp and writing them
 * when another stamp arrives. Channel records define the columns and have to come before the first
 * row is written, because the header is written along with it. Values of the same stamp must
 * arrive one after another; a stamp that returns later starts a second row.
 */
#include "KORPROJECT/measdata/ExportDataCont.h"

#include "KORPROJECT/measdata/ExportColumns.h"
#include "KORPROJECT/measdata/ExportFormat.h"
#include "KORPROJECT/measdata/ExportSeparators.h"
#include "KORPROJECT/measdata/MeasDataStrings.h"

ExportDataCont::ExportDataCont(std::string path, uint16_t type, ExportProgress* progress)
    : ExportData(std::move(path), type, progress)
{
}

void ExportDataCont::Open()
{
    m_separators = measdata::ExportTimeSeparators();
    m_decimalSeparator = measdata::SystemDecimalSeparator();
    ExportData::Open();
}

void ExportDataCont::Close()
{
    // The last row has no following stamp to push it out, so it is written here. With no value
    // received, neither row nor header is written.
    WriteRow();
    ExportData::Close();
}

void ExportDataCont::Write(std::unique_ptr<MeasDataElem> record)
{
    if (record->GetType() == kMeasTagChannel) {
        // A repeated channel index keeps one column and takes the type of the latest record.
        m_columns[record->Channel().index] = record->Channel().type;
        return;
    }
    if (record->GetType() != kMeasTagValue)
        return;
    const VkTime stamp(record->Value().seconds, record->Value().milliseconds);
    if (m_rowTime && *m_rowTime != stamp)
        WriteRow();
    if (!m_rowTime)
        m_rowTime = stamp;
    const int index = record->Value().index;
    // A second value with the same index and stamp replaces the first.
    m_row[index] = std::move(record);
}

void ExportDataCont::WriteHeader()
{
    std::string line = measdata::LoadString(measdata::kStrDate) + "\t" + measdata::LoadString(measdata::kStrTime);
    for (const auto& [index, type] : m_columns)
        line += "\t" + measdata::CyclicColumnTitle(type, uint8_t(index));
    WriteText(line + "\n");
    m_headerPending = false;
}

// One cell per column, empty where the row has no value of that index; a
// value without a column is not written.
void ExportDataCont::WriteRow()
{
    if (!m_rowTime)
        return;
    if (m_headerPending)
        WriteHeader();
    std::string line = measdata::DateText(*m_rowTime, m_separators.date) + "\t" +
                       measdata::TimeText(*m_rowTime, m_separators.time);
    for (const auto& column : m_columns) {
        line += "\t";
        const auto cell = m_row.find(column.first);
        if (cell != m_row.end())
            line += measdata::StoredValueText(cell->second->Value().value, m_decimalSeparator);
    }
    WriteText(line + "\n");
    // Counts the values held for the row, including those without a column.
    for (size_t n = 0; n < m_row.size(); ++n)
        CountProgress();
    m_row.clear();
    m_rowTime.reset();
}
