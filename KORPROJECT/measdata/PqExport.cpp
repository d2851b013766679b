/*
 * Exports the values of a file pair to a .pqi text file. OnExportPQ opens the pair and starts Run,
 * which asks for the period and lets Pass feed the channel records, then the values of the period,
 * to the writer. Each completed pass ends with WriteSections, and passes repeat over the same
 * records while the writer reports its limit reached. The file is created at the first channel
 * record, so a pair without channels leaves none.
 */
#include "KORPROJECT/measdata/ExportCommon.h"
#include "KORPROJECT/measdata/ExportDataPQ.h"
#include "KORPROJECT/measdata/ExportFormat.h"
#include "KORPROJECT/measdata/ExportProgress.h"
#include "KORPROJECT/measdata/MeasDataCommands.h"
#include "KORPROJECT/measdata/MeasDataStrings.h"
#include "KORPROJECT/measdata/MeasDataUi.h"

#include <memory>

namespace measdata {
namespace {

// GetYear counts from 1900, so 124 prints as 2024; one-digit parts get a leading zero.
std::string PeriodText(const VkTime& time)
{
    return FormatC("%d %.2u %.2u %.2u:%.2u:%.2u", int(time.GetYear()) + 1900, unsigned(time.GetMonth()),
                   unsigned(time.GetDay()), unsigned(time.GetHour()), unsigned(time.GetMin()),
                   unsigned(time.GetSec()));
}

class PqExport {
public:
    PqExport(MeasDataUi& ui, MeasDataFilePair& pair, const std::string& source)
        : m_ui(ui), m_pair(pair), m_source(source)
    {
    }

    void Run();

private:
    // False when the file cannot be created (and said so).
    bool CreateWriter(const MeasDataElem& device, const VkTime& first, const VkTime& last);
    // One reading of the recording; false without a channel record.
    bool Pass(const MeasDataElem& device, const VkTime& first, const VkTime& last);

    MeasDataUi& m_ui;
    MeasDataFilePair& m_pair;
    const std::string& m_source;
    // Declared before m_writer, which is given a raw pointer to it: members are destroyed in
    // reverse order, so the writer goes first.
    std::unique_ptr<ExportProgress> m_progress;
    std::unique_ptr<ExportDataPQ> m_writer;
    bool m_anyValue = false;
};

void PqExport::Run()
{
    VkTime first, last;
    if (m_pair.GetTimeRange(first, last) == 0) {
        ShowNoValues(m_pair);
        return;
    }
    const std::optional<MeasDataUi::Period> period = m_ui.ChoosePeriod(first, last, kCmdExportAscii);
    if (!period)
        return;
    first = period->first;
    // The end is stretched to the last millisecond of its second: with 12:00:00 chosen, a value
    // stamped 12:00:00.500 still belongs to the period.
    last = VkTime(period->last.GetStdTimeSec(), 999);
    MeasDataElem device;
    if (!m_pair.FindLast(kMeasTagDevice, device))
        return;
    m_progress = std::make_unique<ExportProgress>(m_ui.CreateProgress(), 1, int(m_pair.GetChannelCount()),
                                                  LoadString(kStrExportPqTitle));
    bool again = false;
    do {
        if (!Pass(device, first, last))
            return;
        // Asked before WriteSections, the answer decides whether all records are read once more.
        again = m_writer->LimitReached();
        m_writer->WriteSections();
    } while (again);
    // Closing comes before the message, so a CFileException raised here reaches OnExportPQ and no
    // success is shown.
    m_writer->Close();
    m_writer.reset();
    if (m_anyValue)
        ShowExportDone();
    else
        ShowNoValues(m_pair);
}

bool PqExport::CreateWriter(const MeasDataElem& device, const VkTime& first, const VkTime& last)
{
    const std::string& name = device.DeviceName();
    auto writer = std::make_unique<ExportDataPQ>(OutputPath(m_pair.GetDataPath(), EscapeFileName(name) + ".pqi"),
                                                 m_progress.get());
    try {
        writer->Open();
    } catch (const CFileException& error) {
        ShowCannotOpen(error);
        return false;
    }
    writer->WriteText("[TalmirPQ::Import - Format: 000]\n\n");
    writer->WriteText("Feeder=" + name + "\n");
    writer->WriteText("Period=" + PeriodText(first) + "-" + PeriodText(last) + "\n\n");
    writer->Write(std::make_unique<MeasDataElem>(device));
    writer->WriteText("[DEBUG]\n\n");
    writer->WriteText("SOURCE = " + m_source + "\n");
    // Taken over only now, so a failed Open leaves m_writer empty; later passes find it set and go
    // on in the same file.
    m_writer = std::move(writer);
    return true;
}

bool PqExport::Pass(const MeasDataElem& device, const VkTime& first, const VkTime& last)
{
    std::unique_ptr<MeasDataElem> record;
    for (bool ok = m_pair.ReadFirst(kMeasTagChannel, record); ok; ok = m_pair.ReadNext(kMeasTagChannel, record)) {
        if (!m_writer && !CreateWriter(device, first, last))
            return false;
        m_writer->Write(std::move(record));
    }
    if (!m_writer) {
        ShowNoValues(m_pair);  // a device record without channels: no file
        return false;
    }
    for (bool ok = m_pair.ReadFirst(kMeasTagValue, record); ok; ok = m_pair.ReadNext(kMeasTagValue, record)) {
        m_anyValue = true;
        // The stamp is formed before the record may be moved to the writer; both ends of the
        // period count as inside.
        const VkTime stamp(record->Value().seconds, record->Value().milliseconds);
        if (first <= stamp && stamp <= last)
            m_writer->Write(std::move(record));
    }
    return true;
}

}  // namespace

void OnExportPQ(MeasDataUi& ui, const std::string& source, const std::string& folder)
{
    MeasDataFilePair pair;
    PairCloser closer(pair);
    if (!pair.OpenByDialog(ui, folder))
        return;
    try {
        // The exporter is a temporary: after an exception it is destroyed, with its writer and
        // progress, before the message appears.
        PqExport(ui, pair, source).Run();
    } catch (const CFileException& error) {
        ShowWriteFailed(error);
    }
}

}  // namespace measdata
