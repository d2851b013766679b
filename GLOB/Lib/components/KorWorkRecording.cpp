/*
 * Implements the component that records five energy quantities, from its stored settings to files,
 * channels and print lines. The file, channel and print methods start from Storage(), which holds
 * one time-base code and five mode flags. Import and Export use the component's own section, while
 * the ASCII pair uses a second section where times stand in seconds instead of codes. The network
 * frequency picks the time-base table that turns a code into a time and back.
 */
#include "Lib/components/KorWorkRecording.h"

#include "Lib/components/ComponentStrings.h"
#include "Lib/components/ComponentSupport.h"
#include "Lib/components/Network.h"
#include "Lib/components/PageRegistry.h"
#include "Lib/components/TimeBase.h"
#include "Lib/entry/Resources.h"
#include "VASKO32/log/Log.h"

ZEB_IMPLEMENT_SERIAL(KorCfgWorkRecordingDataStorage, VkCfgDataStorage, CRuntimeClass::kNoSchema)
ZEB_IMPLEMENT_DYNAMIC(KorCfgWorkRecording, VkCfgDataMgr)
ZEB_IMPLEMENT_SERIAL(KorWorkRecording, VkCfgComp, CRuntimeClass::kNoSchema)

using namespace korqdev;

namespace {

constexpr uint32_t kKorWorkRecordingDataId = 18821;
const char* const kKorWorkRecordingSection = "KorWorkRecordingArbeit";
const char* const kKorWorkRecordingTextSection = "ContinuousRecording";
// The largest finite 32-bit float, held as a double; each channel gets it together with 0.0.
constexpr double kLargestFloat = 3.4028234663852886e+38;

// A row's index in kQuantities is also its slot in RecordingMode and its offset from
// kStrActiveEnergyImport, so reordering the rows would attach stored modes and printed names to
// the wrong quantity.
struct EnergyQuantity {
    const char* key;
    const char* timeKey;
    int32_t pnu;
    int32_t subIndex;
    int32_t quantityId;
    const char* logText;
};

// Inductive reactive energy is sub-index 1 and capacitive 0, unlike active energy.
constexpr EnergyQuantity kQuantities[5] = {
    {"EPI", "EPITime", 440, 0, 6018, "add Channel: Cont EP \n"},
    {"EPE", "EPETime", 440, 1, 6019, "add Channel: Cont EP?? \n"},
    {"EQI", "EQITime", 441, 1, 6020, "add Channel: Cont EQ \n"},
    {"EQC", "EQCTime", 441, 0, 6021, "add Channel: Cont EQ?? \n"},
    {"ES", "ESTime", 442, 0, 6022, "add Channel: Cont EP?? \n"},
};

}  // namespace

// The cast is unchecked, so source must really be a storage of this class.
void KorCfgWorkRecordingDataStorage::CopyFrom(VkCfgDataStorage* source)
{
    *this = *static_cast<KorCfgWorkRecordingDataStorage*>(source);
}

KorCfgWorkRecording::KorCfgWorkRecording(VkCfgComp* owner)
    : VkCfgDataMgr(kKorWorkRecordingDataId, "KorCfgWorkRecording", owner)
{
}

uint16_t KorCfgWorkRecording::Id()
{
    return kKorWorkRecordingDataId;
}

XCfgPage* KorCfgWorkRecording::MakeDialog(int parent)
{
    return MakePage("KorWorkRecordingDlg", parent, this, CfgManagerOf(GetOwner()));
}

VkCfgDataStorage* KorCfgWorkRecording::MakeCfgDataStorage()
{
    return new KorCfgWorkRecordingDataStorage;
}

KorWorkRecording::KorWorkRecording(XCfgManager* manager) : VkCfgComp(manager)
{
    m_name = "KorWorkRecording";
}

KorCfgWorkRecordingDataStorage& KorWorkRecording::Storage()
{
    return StorageOf<KorCfgWorkRecordingDataStorage>(*this);
}

void KorWorkRecording::Import(const std::string& file)
{
    KorCfgWorkRecordingDataStorage& s = Storage();
    const KeyReader keys(file, kKorWorkRecordingSection);
    s.Timebase = keys.Word("Timebase", 27, kTimeBaseCodes);
    keys.List("RecordingMode", s.RecordingMode.data(), 5, kFlag);
    VkCfgComp::Import(file);
}

int KorWorkRecording::Export(const std::string& file)
{
    const KorCfgWorkRecordingDataStorage& s = Storage();
    KeyWriter keys(file, kKorWorkRecordingSection);
    keys.Put("Timebase", static_cast<uint16_t>(s.Timebase))
        .PutList("RecordingMode", s.RecordingMode.data(), 5);
    // When the keys could not be written, 0 is returned at once and the base class exports
    // nothing.
    if (!keys.Ok())
        return 0;
    return VkCfgComp::Export(file);
}

VkCfgDataMgr* KorWorkRecording::MakeCfgData()
{
    return new KorCfgWorkRecording(this);
}

// Quantities that are off get no key at all, which is how ReadASCIIParams tells them apart. The
// time is cut to whole seconds: code 27 has 900000 ms and is written as 900.
void KorWorkRecording::MakeASCIIParams(const std::string& file)
{
    const KorCfgWorkRecordingDataStorage& s = Storage();
    // Without a row of the code no time can be told: the time keys are left out.
    const TimeBaseRow* row = TimeBaseByCode(NetworkOf(this).Frequency, s.Timebase);
    KeyWriter keys(file, kKorWorkRecordingTextSection);
    for (size_t q = 0; q < std::size(kQuantities); ++q) {
        if (s.RecordingMode[q] != 1)
            continue;
        keys.Put(kQuantities[q].key, std::string("SUM"));
        if (row)
            keys.Put(kQuantities[q].timeKey, std::to_string(row->milliseconds / 1000));
    }
}

// All modes are cleared first, so a quantity without a key ends up off. The quantities share one
// time base, so the time read for the last recorded one wins: 900 for EPI and 60 for ES gives
// 60000 ms, which is code 22. A time of 0, or one that no row has, leaves Timebase as it was.
void KorWorkRecording::ReadASCIIParams(const std::string& file)
{
    KorCfgWorkRecordingDataStorage& s = Storage();
    const KeyReader keys(file, kKorWorkRecordingTextSection);
    s.RecordingMode.fill(0);
    int64_t seconds = 0;
    for (size_t q = 0; q < std::size(kQuantities); ++q) {
        if (keys.Text(kQuantities[q].key).empty())
            continue;
        s.RecordingMode[q] = 1;
        seconds = keys.Word(kQuantities[q].timeKey, 0, kWord);
    }
    if (seconds != 0)
        if (const TimeBaseRow* row =
                TimeBaseByMilliseconds(NetworkOf(this).Frequency, seconds * 1000))
            s.Timebase = row->code;
}

void KorWorkRecording::GetActiveChannelList(ChannelList* list, ChannelFactory factory)
{
    if (!factory)
        return;
    const KorCfgWorkRecordingDataStorage& s = Storage();
    // This is 0 when the table for the frequency has no row with the stored code.
    const int32_t averageTime = TimeBaseMilliseconds(NetworkOf(this).Frequency, s.Timebase);
    for (size_t q = 0; q < std::size(kQuantities); ++q) {
        if (s.RecordingMode[q] == 0)
            continue;
        const EnergyQuantity& e = kQuantities[q];
        AppendChannel(
            factory, list,
            {ChannelId(e.pnu, e.subIndex), e.quantityId, 0, "", 0.0, kLargestFloat, averageTime});
        vasko32::LogMsgLn("%s", e.logText);
    }
}

void KorWorkRecording::GetPrintLines(LinePrinter* printer)
{
    const KorCfgWorkRecordingDataStorage& s = Storage();
    PrintLine(printer, "  " + m_name);
    // Codes are unique within a table, so at most one averaging line is printed, and none for an
    // unknown code.
    for (const TimeBaseRow& row : TimeBaseTable(NetworkOf(this).Frequency))
        if (row.code == s.Timebase)
            PrintLine(printer, LoadResString(kStrPrintAveragingTime) + row.text);
    for (size_t q = 0; q < std::size(kQuantities); ++q)
        PrintLine(printer, "    " +
                               LoadResString(kStrActiveEnergyImport + static_cast<uint32_t>(q)) +
                               "\t:\t" + LoadResString(s.RecordingMode[q] ? kStrOn : kStrOff));
}
