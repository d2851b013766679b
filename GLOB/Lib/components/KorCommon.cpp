/*
 * Keeps the global measurement settings and moves them between memory, a configuration file, the
 * parameter text and the printout. The configuration file stores the two base times as table
 * codes, while the parameter text gives one in half periods and the other in seconds. That
 * conversion goes through table rows chosen by the network frequency, so the frequency must be set
 * before the text is written or read, or the settings are printed. Start and stop times are kept
 * as five separate fields, and the recording mode decides which of them appear in the parameter
 * text and the printout.
 */
#include "Lib/components/KorCommon.h"

#include "Lib/components/ComponentStrings.h"
#include "Lib/components/ComponentSupport.h"
#include "Lib/components/Network.h"
#include "Lib/components/PageRegistry.h"
#include "Lib/components/TimeBase.h"
#include "Lib/entry/Resources.h"
#include "PLATFORM/time/Clock.h"

#include <cctype>

ZEB_IMPLEMENT_SERIAL(KorCfgCommonDataStorage, VkCfgDataStorage, CRuntimeClass::kNoSchema)
ZEB_IMPLEMENT_DYNAMIC(KorCfgCommon, VkCfgDataMgr)
ZEB_IMPLEMENT_SERIAL(KorCommon, VkCfgComp, CRuntimeClass::kNoSchema)

using namespace korqdev;

namespace {

constexpr uint32_t kKorCommonDataId = 18815;
constexpr uint16_t kKorCommonPageId = 18819;
const char* const kSection = "KorCommon";
const char* const kKorCommonTextSection = "GlobalMeasurement";
constexpr std::time_t kStartOffset = 3600;
constexpr ValueRange kRecordingModes = Whole(0, 2);  // at once, from, from ... to
constexpr ValueRange kTimeField = Whole(0, 9999);     // a field of a start or stop time
constexpr std::time_t kStopOffset = 7 * 24 * 3600;
// Most characters that ScanField takes for day, month, year, hour and minute, in the field order
// of RecordingTime.
constexpr int kTimeFieldWidths[5] = {2, 2, 4, 2, 2};

RecordingTime FullHourFromNow(std::time_t offset)
{
    // The offset is added before the split into calendar fields, so the ends of days, months and
    // years carry over by themselves. The minutes are then dropped, not rounded: at 14:40 an
    // offset of 3600 gives 15:00, which is 20 minutes ahead.
    const plat::CivilTime t = plat::LocalCivil(plat::Now() + offset);
    return {t.day, t.month, t.year, t.hour, 0};
}

std::string PrintedTime(const RecordingTime& t)
{
    return Format("%d.%d.%d %d:%d", t[0], t[1], t[2], t[3], t[4]);
}

// One "%<width>d": blanks, a sign, digits, at most `width` characters after the blanks.
bool ScanField(const std::string& text, size_t& at, int width, int32_t& value)
{
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    // The width is counted from here, so a sign uses up one place. With width 2, "-15" gives -1
    // and leaves the "5" unread.
    const size_t start = at;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
        negative = text[at] == '-';
        ++at;
    }
    int64_t number = 0;
    size_t digits = 0;
    while (at < text.size() && at - start < static_cast<size_t>(width) &&
           std::isdigit(static_cast<unsigned char>(text[at]))) {
        // The width bounds the number of digits. With the widths in kTimeFieldWidths, at most 4,
        // neither this sum nor the cast below can overflow.
        number = number * 10 + (text[at] - '0');
        ++at;
        ++digits;
    }
    // Without a digit, as after a lone sign, the value stays untouched, but the position has
    // already moved past the blanks and the sign.
    if (digits == 0)
        return false;
    value = static_cast<int32_t>(negative ? -number : number);
    return true;
}

}  // namespace

// The clock is read at construction, so the starting times depend on when the storage is made: two
// storages made in different hours differ.
KorCfgCommonDataStorage::KorCfgCommonDataStorage()
    : RecordingStart(FullHourFromNow(kStartOffset)), RecordingStop(FullHourFromNow(kStopOffset))
{
}

void KorCfgCommonDataStorage::CopyFrom(VkCfgDataStorage* source)
{
    *this = *static_cast<KorCfgCommonDataStorage*>(source);
}

KorCfgCommon::KorCfgCommon(VkCfgComp* owner) : VkCfgDataMgr(kKorCommonDataId, "KorCfgCommon", owner)
{
}

uint16_t KorCfgCommon::Id()
{
    return kKorCommonPageId;
}

XCfgPage* KorCfgCommon::MakeDialog(int parent)
{
    return MakePage("KorCommonDlg", parent, this, CfgManagerOf(GetOwner()));
}

VkCfgDataStorage* KorCfgCommon::MakeCfgDataStorage()
{
    return new KorCfgCommonDataStorage;
}

KorCommon::KorCommon(XCfgManager* manager) : VkCfgComp(manager)
{
    m_name = "KorCommon";
}

KorCfgCommonDataStorage& KorCommon::Storage()
{
    return StorageOf<KorCfgCommonDataStorage>(*this);
}

std::string KorCommon::TimeText(const RecordingTime& t)
{
    // The zero padding gives each field the width that ParseTimeText allows for it. The 3rd of
    // March 2024 at 9:05 becomes "03:03:2024:09:05".
    return Format("%02d:%02d:%04d:%02d:%02d", t[0], t[1], t[2], t[3], t[4]);
}

void KorCommon::ParseTimeText(const std::string& text, RecordingTime& time)
{
    size_t at = 0;
    // For "24:12:20x" the day, month and year become 24, 12 and 20. The "x" in place of a colon
    // then ends the loop, and hour and minute keep their old values.
    for (size_t field = 0; field < time.size(); ++field) {
        if (field > 0) {
            if (at >= text.size() || text[at] != ':')
                return;
            ++at;
        }
        if (!ScanField(text, at, kTimeFieldWidths[field], time[field]))
            return;
    }
}

void KorCommon::Import(const std::string& file)
{
    KorCfgCommonDataStorage& s = Storage();
    const KeyReader keys(file, kSection);
    s.FlickerMode = keys.Word("FlickerMode", 0, kFlag);
    s.PowerMode = keys.Word("PowerMode", 0, kFlag);
    s.RecordingMode = keys.Word("RecordingMode", 0, kRecordingModes);
    // Both times are read in every recording mode here, so a time that the current mode does not
    // use is still available after a change of mode.
    keys.List("RecordingStart", s.RecordingStart.data(), 5, kTimeField);
    keys.List("RecordingStop", s.RecordingStop.data(), 5, kTimeField);
    s.StorageMode = keys.Word("StorageMode", 0, kFlag);
    s.TimebaseContinuousUI = keys.Word("TimebaseContinuousUI", 1, kTimeBaseCodes);
    s.TimebaseContinuous = keys.Word("TimebaseContinuous", 19, kTimeBaseCodes);
    VkCfgComp::Import(file);
}

int KorCommon::Export(const std::string& file)
{
    const KorCfgCommonDataStorage& s = Storage();
    KeyWriter keys(file, kSection);
    keys.Put("FlickerMode", static_cast<uint16_t>(s.FlickerMode))
        .Put("PowerMode", static_cast<uint16_t>(s.PowerMode))
        .Put("RecordingMode", static_cast<uint16_t>(s.RecordingMode))
        .PutList("RecordingStart", s.RecordingStart.data(), 5)
        .PutList("RecordingStop", s.RecordingStop.data(), 5)
        .Put("StorageMode", static_cast<uint16_t>(s.StorageMode))
        .Put("TimebaseContinuousUI", static_cast<uint16_t>(s.TimebaseContinuousUI))
        .Put("TimebaseContinuous", static_cast<uint16_t>(s.TimebaseContinuous));
    // One test after the last key covers all the writes above; on failure the base class does not
    // export.
    if (!keys.Ok())
        return 0;
    return VkCfgComp::Export(file);
}

VkCfgDataMgr* KorCommon::MakeCfgData()
{
    return new KorCfgCommon(this);
}

void KorCommon::MakeASCIIParams(const std::string& file)
{
    const KorCfgCommonDataStorage& s = Storage();
    // The length of a half period depends on the network frequency, so the time base rows are
    // looked up for that frequency.
    const int32_t frequency = NetworkOf(this).Frequency;
    KeyWriter keys(file, kKorCommonTextSection);
    keys.Put("FlickerMode", static_cast<uint16_t>(s.FlickerMode))
        .Put("PowerMode", static_cast<uint16_t>(s.PowerMode))
        .Put("RecordingMode", static_cast<uint16_t>(s.RecordingMode));
    // Mode 0 writes neither time, mode 1 the start, and mode 2 both start and stop.
    if (s.RecordingMode > 0)
        keys.Put("RecordingStart", TimeText(s.RecordingStart));
    if (s.RecordingMode == 2)
        keys.Put("RecordingStop", TimeText(s.RecordingStop));
    // StorageMode goes by another key in this text than in the configuration file, and
    // ReadASCIIParams has to use the same one.
    keys.Put("OverwriteMem", static_cast<uint16_t>(s.StorageMode));
    // A code that has no row for this frequency leaves its key out. The same holds for "BaseTime"
    // below.
    if (const TimeBaseRow* row = TimeBaseByCode(frequency, s.TimebaseContinuousUI))
        keys.Put("BaseTimeUI", static_cast<uint16_t>(row->halfPeriods));
    // The row counts milliseconds and the key whole seconds, so a row of 600000 ms would be
    // written as 600.
    if (const TimeBaseRow* row = TimeBaseByCode(frequency, s.TimebaseContinuous))
        keys.Put("BaseTime", static_cast<uint16_t>(row->milliseconds / 1000));
}

void KorCommon::ReadASCIIParams(const std::string& file)
{
    KorCfgCommonDataStorage& s = Storage();
    const int32_t frequency = NetworkOf(this).Frequency;
    const KeyReader keys(file, kKorCommonTextSection);
    s.FlickerMode = keys.Word("FlickerMode", 0, kFlag);
    s.PowerMode = keys.Word("PowerMode", 0, kFlag);
    s.RecordingMode = keys.Word("RecordingMode", 0, kRecordingModes);
    // The mode is read before the times because it decides which of them are looked for. A time
    // that is not looked for keeps its value in the storage, and so do fields that the text lacks.
    if (s.RecordingMode > 0)
        ParseTimeText(keys.Text("RecordingStart"), s.RecordingStart);
    if (s.RecordingMode == 2)
        ParseTimeText(keys.Text("RecordingStop"), s.RecordingStop);
    s.StorageMode = keys.Word("OverwriteMem", 0, kFlag);
    // The number is turned back into a table code. Without a matching row the code in the storage
    // stays as it was.
    if (const TimeBaseRow* row = TimeBaseByHalfPeriods(frequency, keys.Word("BaseTimeUI", 1, kWord)))
        s.TimebaseContinuousUI = row->code;
    // Seconds are turned back into the milliseconds of the table, so 600 is looked up as 600000.
    if (const TimeBaseRow* row =
            TimeBaseByMilliseconds(frequency, int64_t{keys.Word("BaseTime", 1, kWord)} * 1000))
        s.TimebaseContinuous = row->code;
}

void KorCommon::GetPrintLines(LinePrinter* printer)
{
    const KorCfgCommonDataStorage& s = Storage();
    const int32_t frequency = NetworkOf(this).Frequency;
    PrintLine(printer, LoadResString(kStrPrintCommon));
    PrintLine(printer, LoadResString(kStrPrintFlicker) +
                           LoadResString(s.FlickerMode ? kStrFlickerAst : kStrFlickerPst));
    PrintLine(printer, LoadResString(kStrPrintPowerMethod) +
                           LoadResString(s.PowerMode ? kStrPowerModern : kStrPowerClassic));
    std::string recording;
    // A mode outside 0 to 2 leaves the text empty, and the line then shows its label alone.
    switch (s.RecordingMode) {
        case 0: recording = LoadResString(kStrRecordAtOnce); break;
        case 1: recording = LoadResString(kStrRecordFrom); break;
        case 2: recording = LoadResString(kStrRecordPeriod); break;
        default: break;
    }
    PrintLine(printer, LoadResString(kStrPrintRecord) + recording);
    // The times follow the same mode rule as in MakeASCIIParams, so a time without effect is not
    // printed.
    if (s.RecordingMode > 0)
        PrintLine(printer, LoadResString(kStrPrintRecordStart) + PrintedTime(s.RecordingStart));
    if (s.RecordingMode == 2)
        PrintLine(printer, LoadResString(kStrPrintRecordStop) + PrintedTime(s.RecordingStop));
    PrintLine(printer, LoadResString(kStrPrintStorageMode) +
                           LoadResString(s.StorageMode ? kStrOverwrite : kStrNoOverwrite));
    PrintLine(printer, LoadResString(kStrPrintBaseTimeHead1));
    PrintLine(printer, LoadResString(kStrPrintBaseTimeHead2));
    // A code without a row shows an empty value.
    const auto rowText = [frequency](int32_t code) {
        const TimeBaseRow* row = TimeBaseByCode(frequency, code);
        return std::string(row ? row->text : "");
    };
    PrintLine(printer, LoadResString(kStrPrintBaseTimeUI) + rowText(s.TimebaseContinuousUI));
    PrintLine(printer, LoadResString(kStrPrintBaseTime) + rowText(s.TimebaseContinuous));
}
