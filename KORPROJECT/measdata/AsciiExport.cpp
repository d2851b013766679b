/*
 * Exports a recording picked in a dialog to tab-separated text files, one per export key. Run
 * settles the period first, then reads the channel records, which create the writers, and after
 * them the value records, which are routed to the writer of their key. Low types become a table
 * with one row per time stamp, high types a list of events side by side. Part of the text is held
 * back until a writer is closed, so an export is complete only after CloseWriters. A file that
 * cannot be created is left out, while a later write failure ends the whole export.
 */
#include "KORPROJECT/measdata/ExportColumns.h"
#include "KORPROJECT/measdata/ExportCommon.h"
#include "KORPROJECT/measdata/ExportDataCont.h"
#include "KORPROJECT/measdata/ExportDataDist.h"
#include "KORPROJECT/measdata/ExportFormat.h"
#include "KORPROJECT/measdata/ExportProgress.h"
#include "KORPROJECT/measdata/MeasDataCommands.h"
#include "KORPROJECT/measdata/MeasDataStrings.h"
#include "KORPROJECT/measdata/MeasDataUi.h"
#include "VASKO32/quantity/VkQuantity.h"
#include "VASKO32/result/VkResultValue.h"
#include "WVS/log/Log.h"

#include <algorithm>
#include <map>
#include <memory>

namespace measdata {
namespace {

// The limit is inclusive: type 1000 still goes to ExportDataCont, type 1001 goes to
// ExportDataDist.
constexpr uint16_t kLastCyclicType = 1000;

// Types whose title carries the phase (characteristic text 0).
bool TitleWithPhase(uint16_t type)
{
    static const uint16_t kTypes[] = {500, 501, 502, 510, 511, 512, 410, 411,
                                      1410, 1411, 1500, 1501, 1502, 1510, 1511, 1512};
    return std::find(std::begin(kTypes), std::end(kTypes), type) != std::end(kTypes);
}

std::string QuantityTitle(uint16_t type, uint8_t index)
{
    VkResultValue value(ChannelId(type, index));
    const std::unique_ptr<VkQuantity> quantity(value.MakeQuantity());
    std::string title = quantity ? quantity->GetLongName() : std::string();
    if (TitleWithPhase(type))
        title += " " + value.GetStrChar(0);
    // These two types lose the last word of the title, so "Signal A 2" would become "Signal A"; a
    // title without a blank becomes empty.
    if (type == 440 || type == 441) {
        const size_t blank = title.rfind(' ');
        title = blank == std::string::npos ? std::string() : title.substr(0, blank);
    }
    return title;
}

class AsciiExport {
public:
    AsciiExport(MeasDataUi& ui, MeasDataFilePair& pair) : m_ui(ui), m_pair(pair) {}

    void Run();

private:
    void AddChannel(std::unique_ptr<MeasDataElem> channel);
    // False when no value record could be read.
    bool ExportValues(const VkTime& first, const VkTime& last);
    void CloseWriters();

    MeasDataUi& m_ui;
    MeasDataFilePair& m_pair;
    std::string m_deviceName = "UNKNOWN";
    // A key whose file could not be created keeps no writer: it is left out.
    // Writers not closed when the export fails leave no file.
    std::map<uint16_t, std::unique_ptr<ExportData>> m_writers;
    std::unique_ptr<ExportProgress> m_progress;
};

void AsciiExport::CloseWriters()
{
    // Each writer leaves the map before it is closed. If Close throws, that writer is destroyed
    // while the exception passes, and the remaining ones are later destroyed unclosed.
    while (!m_writers.empty()) {
        const std::unique_ptr<ExportData> writer = std::move(m_writers.begin()->second);
        m_writers.erase(m_writers.begin());
        if (writer)
            writer->Close();
    }
}

void AsciiExport::Run()
{
    VkTime first, last;
    const uint32_t records = m_pair.GetTimeRange(first, last);
    if (records == 0) {
        ShowNoValues(m_pair);
        return;
    }
    const std::optional<MeasDataUi::Period> period = m_ui.ChoosePeriod(first, last, kCmdExportAscii);
    if (!period)
        return;
    first = period->first;
    // The end is extended to the last millisecond of its second: 12:00:05 becomes 12:00:05.999, so
    // values recorded within that second are still exported.
    last = VkTime(period->last.GetStdTimeSec(), 999);

    // Must exist before the first AddChannel, because the writers keep the plain pointer to it.
    m_progress = std::make_unique<ExportProgress>(m_ui.CreateProgress(), ExportProgress::DivisorFor(records),
                                                  ExportProgress::RangeFor(records),
                                                  LoadString(kStrExportAsciiTitle));
    MeasDataElem device;
    if (m_pair.FindLast(kMeasTagDevice, device))
        m_deviceName = device.DeviceName();

    std::unique_ptr<MeasDataElem> channel;
    for (bool ok = m_pair.ReadFirst(kMeasTagChannel, channel); ok; ok = m_pair.ReadNext(kMeasTagChannel, channel))
        AddChannel(std::move(channel));
    if (!ExportValues(first, last)) {
        CloseWriters();  // the files keep their first lines
        ShowNoValues(m_pair);
        return;
    }
    // Closing writes the pending rows and counts them, so it has to come before the progress
    // object is released.
    CloseWriters();
    m_progress.reset();
    ShowExportDone();
}

// Every channel record of a key goes to its writer, so that a cyclic table
// has a column for each index of the quantity.
void AsciiExport::AddChannel(std::unique_ptr<MeasDataElem> channel)
{
    const MDChannelData& c = channel->Channel();
    const uint16_t key = ExportKey(c.type, c.index);
    if (const auto known = m_writers.find(key); known != m_writers.end()) {
        if (known->second)
            known->second->Write(std::move(channel));
        return;
    }
    zebutil::TrcMsgLn("NEW Entry PNU=%d", key);
    // The reference c points into the record, so title and type are used before the record is
    // moved to the writer.
    const std::string title = QuantityTitle(c.type, c.index);
    std::unique_ptr<ExportData> writer;
    if (c.type <= kLastCyclicType) {
        // The name is escaped before the folder is put in front, since EscapeFileName would also
        // replace the slashes of a path.
        const std::string name = EscapeFileName(m_deviceName + " - " + title + ".txt");
        writer = std::make_unique<ExportDataCont>(OutputPath(m_pair.GetDataPath(), name), key, m_progress.get());
        zebutil::TrcMsgLn("NEW Export Cont %d", key);
    } else {
        const std::string name =
            EscapeFileName(m_deviceName + " - " + title + " (" + LoadString(kStrThreshold) + ") " + ".txt");
        writer = std::make_unique<ExportDataDist>(OutputPath(m_pair.GetDataPath(), name), key, m_progress.get());
        zebutil::TrcMsgLn("NEW Export Dist %d", key);
    }
    // Only a failure to create the file is handled here. The null entry left in the map makes
    // further records of this key drop out without a second attempt or message.
    try {
        writer->Open();
    } catch (const CFileException& error) {
        ShowCannotOpen(error);
        m_writers[key] = nullptr;
        return;
    }
    writer->WriteText(m_deviceName + "\t" + title + "\n");
    writer->Write(std::move(channel));
    m_writers[key] = std::move(writer);
}

bool AsciiExport::ExportValues(const VkTime& first, const VkTime& last)
{
    bool any = false;
    std::unique_ptr<MeasDataElem> value;
    for (bool ok = m_pair.ReadFirst(kMeasTagValue, value); ok; ok = m_pair.ReadNext(kMeasTagValue, value)) {
        // Set before the period is checked, so values that all lie outside the period still count
        // as read.
        any = true;
        const MDValueData& v = value->Value();
        const VkTime stamp(v.seconds, v.milliseconds);
        if (first <= stamp && stamp <= last) {
            // Uses the same key function as AddChannel, so a value finds the file of its channel;
            // a value whose key had no channel record is dropped.
            const auto writer = m_writers.find(ExportKey(v.type, v.index));
            if (writer != m_writers.end() && writer->second)
                writer->second->Write(std::move(value));
        }
        m_progress->Count();
    }
    return any;
}

}  // namespace

void OnExportAscii(MeasDataUi& ui, const std::string& folder)
{
    MeasDataFilePair pair;
    PairCloser closer(pair);
    if (!pair.OpenByDialog(ui, folder))
        return;
    try {
        // The export object and its writers are destroyed before the handler below shows its
        // message; the files of the pair are closed after that, when closer goes out of scope.
        AsciiExport(ui, pair).Run();
    } catch (const CFileException& error) {
        ShowWriteFailed(error);
    }
}

}  // namespace measdata
