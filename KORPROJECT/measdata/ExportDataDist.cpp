/*
 * Collects channel and value records in one list per channel index and writes nothing of them
 * until Close, so the whole export of the quantity stays in memory until then. Closing writes a
 * header and then lines that take the next value from each list. Values on one line share only
 * their position in the lists, not a time stamp.
 */
#include "KORPROJECT/measdata/ExportDataDist.h"

#include "KORPROJECT/measdata/ExportColumns.h"
#include "KORPROJECT/measdata/ExportFormat.h"
#include "KORPROJECT/measdata/ExportSeparators.h"
#include "KORPROJECT/measdata/MeasDataStrings.h"
#include "WVS/log/Log.h"

namespace {

constexpr int kLastColumn = 40;
// Three tabs match the date, time and value fields of a filled cell, which keeps later columns
// aligned.
constexpr const char* kEmptyCell = "\t\t\t";

bool WithMilliseconds(uint16_t type) { return type == 1400 || type == 1401; }

}  // namespace

ExportDataDist::ExportDataDist(std::string path, uint16_t type, ExportProgress* progress)
    : ExportData(std::move(path), type, progress)
{
}

void ExportDataDist::Open()
{
    m_separators = measdata::ExportTimeSeparators();
    m_decimalSeparator = measdata::SystemDecimalSeparator();
    ExportData::Open();
}

void ExportDataDist::Close()
{
    WriteAllLines();
    ExportData::Close();
}

void ExportDataDist::Write(std::unique_ptr<MeasDataElem> record)
{
    int index = 0;
    uint16_t type = 0;
    if (record->GetType() == kMeasTagChannel) {
        zebutil::TrcMsg("c");
        index = record->Channel().index;
        type = record->Channel().type;
    } else if (record->GetType() == kMeasTagValue) {
        zebutil::TrcMsg("v");
        index = record->Value().index;
        type = record->Value().type;
    } else {
        return;
    }
    auto column = m_columns.find(index);
    if (column == m_columns.end()) {
        zebutil::TrcMsgLn("Dist: NEW Column %d, %d", type, index);
        column = m_columns.emplace(index, Column()).first;
    }
    column->second.push_back(std::move(record));
}

// Visits the columns once each in ascending order; an index without a column
// leaves an empty cell, and the line ends past index 40.
template <typename CellFn>
void ExportDataDist::ForEachColumn(CellFn cell, std::string& line)
{
    // With columns 1 and 3, index 0 gives an empty cell, 1 a filled one, 2 an empty one and 3 a
    // filled one. Counting visited columns ends the line after the last column, without trailing
    // gaps.
    int index = 0;
    for (size_t visited = 0; visited < m_columns.size(); ++visited) {
        while (index <= kLastColumn && m_columns.find(index) == m_columns.end()) {
            line += kEmptyCell;
            ++index;
        }
        if (index > kLastColumn)
            return;
        cell(index, m_columns[index]);
        ++index;
    }
}

void ExportDataDist::WriteHeader()
{
    std::string line;
    ForEachColumn(
        [&](int index, Column& column) {
            // The channel record knows the real type, for example 420 where the writer's key is
            // 421; the key serves only if no channel record is in front.
            uint16_t type = GetType();
            if (!column.empty() && column.front()->GetType() == kMeasTagChannel) {
                type = column.front()->Channel().type;
                column.pop_front();
            }
            line += measdata::LoadString(measdata::kStrDate) + "\t" + measdata::LoadString(measdata::kStrTime) +
                    "\t" + measdata::EventColumnTitle(type, uint8_t(index)) + "\t";
        },
        line);
    WriteText(line + "\n");
}

std::string ExportDataDist::Cell(Column& column)
{
    // The header took at most one channel record from each list, so further ones are skipped here.
    while (!column.empty() && column.front()->GetType() != kMeasTagValue)
        column.pop_front();
    if (column.empty())
        return kEmptyCell;
    // This refers into the front record, so the record may be removed only after the cell text is
    // built.
    const MDValueData& value = column.front()->Value();
    const VkTime stamp(value.seconds, value.milliseconds);
    const std::string time = WithMilliseconds(GetType())
                                 ? measdata::TimeTextWithMilliseconds(stamp, m_separators.time, m_separators.time)
                                 : measdata::TimeText(stamp, m_separators.time);
    std::string cell = measdata::DateText(stamp, m_separators.date) + "\t" + time + "\t" +
                       measdata::StoredValueText(value.value, m_decimalSeparator) + "\t";
    column.pop_front();
    CountProgress();
    return cell;
}

bool ExportDataDist::WriteDataLine()
{
    std::string line;
    bool held = false;
    bool written = false;
    ForEachColumn(
        [&](int, Column& column) {
            // Checked before Cell removes a record, so the line that takes the last value still
            // returns true.
            held = held || !column.empty();
            const std::string cell = Cell(column);
            written = written || cell != kEmptyCell;
            line += cell;
        },
        line);
    WriteText(written ? line + "\n" : line);
    return held;
}

void ExportDataDist::WriteAllLines()
{
    zebutil::TrcMsgLn("Start of ExportDataDist::WriteAllLines()");
    // The header must come first, since Cell would discard the channel records it reads the types
    // from.
    WriteHeader();
    // Lists of two values and one value give two lines; the third call finds both lists empty,
    // writes empty cells without a line end and returns false. Lists past index 40 are not visited
    // and do not keep the loop running.
    while (WriteDataLine()) {
    }
    m_columns.clear();
}
