/*
 * Dumps a recording chosen by the user as readable lines into a text file named after its last
 * device record. The pair is read in three passes, first the devices, then the channels, then the
 * values, so the lines are grouped by kind and not in the order of the dir file. Opening and
 * writing are caught apart because each has its own message.
 */
#include "KORPROJECT/measdata/ExportCommon.h"
#include "KORPROJECT/measdata/ExportFormat.h"
#include "KORPROJECT/measdata/ExportTextFile.h"
#include "KORPROJECT/measdata/MeasDataCommands.h"

#include <memory>

namespace measdata {
namespace {

void WriteDump(MeasDataFilePair& pair, ExportTextFile& file)
{
    file.Write("TALMIR Mgr\n");
    std::unique_ptr<MeasDataElem> record;
    // Each read puts a newly allocated element into record and leaves it null when it fails, so
    // record is used only while ok holds.
    for (bool ok = pair.ReadFirst(kMeasTagDevice, record); ok; ok = pair.ReadNext(kMeasTagDevice, record)) {
        const MDDeviceData& d = record->Device();
        file.Write(FormatC("DEVICE (vers.%d) %d %s, NomU=%g NomF=%d\n", int(d.version), int(d.deviceNumber),
                           record->DeviceName().c_str(), d.nominalVoltage, int32_t(d.nominalFrequency)));
    }
    for (bool ok = pair.ReadFirst(kMeasTagChannel, record); ok; ok = pair.ReadNext(kMeasTagChannel, record)) {
        const MDChannelData& c = record->Channel();
        file.Write(FormatC("CHN (%d/%d) MT=%d\n", int(c.type), int(c.index), int32_t(c.averageTime)));
    }
    // Values start at the pair's read end, not at the start of the file, so a wrapped ring comes
    // out with its older part first.
    for (bool ok = pair.ReadFirst(kMeasTagValue, record); ok; ok = pair.ReadNext(kMeasTagValue, record)) {
        const MDValueData& v = record->Value();
        file.Write(FormatC("VAL (%d/%d) %u %d : %g\n", int(v.type), int(v.index), unsigned(v.seconds),
                           int(v.milliseconds), v.value));
    }
}

}  // namespace

void OnConvertMeasDataFile(MeasDataUi& ui, const std::string& folder)
{
    MeasDataFilePair pair;
    PairCloser closer(pair);
    if (!pair.OpenByDialog(ui, folder))
        return;
    MeasDataElem device;
    // A pair without a device record gives no name for the output, so nothing is written.
    if (!pair.FindLast(kMeasTagDevice, device))
        return;
    ExportTextFile file;
    try {
        file.Open(OutputPath(pair.GetDataPath(), EscapeFileName(device.DeviceName()) + ".txt"));
    } catch (const CFileException& error) {
        ShowCannotOpen(error);
        return;
    }
    try {
        WriteDump(pair, file);
        file.Close();
    } catch (const CFileException& error) {
        ShowWriteFailed(error);
    }
}

}  // namespace measdata
