/*
 * Carries the recording settings of one quantity between the parameter file, the device's
 * parameter text, the channel list and the print-out. The number set by SetType steers nearly all
 * of it: the table row with keys and channel numbers, the defaults, the row labels and the channel
 * ranges. The type has to be set before the settings are created, because the defaults are taken
 * from it at that moment and a later change does not renew them. Four rows share one RecordingMode
 * array, and what a row means depends on the type and on the net mode of the network settings.
 */
#include "Lib/components/KorContinuousRecording.h"

#include "Lib/components/ComponentStrings.h"
#include "Lib/components/ComponentSupport.h"
#include "Lib/components/HarmonicOrders.h"
#include "Lib/components/Network.h"
#include "Lib/components/PageRegistry.h"
#include "Lib/components/RowLabels.h"
#include "Lib/components/TimeBase.h"
#include "Lib/entry/Resources.h"
#include "VASKO32/log/Log.h"

ZEB_IMPLEMENT_SERIAL(KorCfgContinuousRecordingDataStorage, VkCfgDataStorage,
                     CRuntimeClass::kNoSchema)
ZEB_IMPLEMENT_DYNAMIC(KorCfgContinuousRecording, VkCfgDataMgr)
ZEB_IMPLEMENT_SERIAL(KorContinuousRecording, VkCfgComp, CRuntimeClass::kNoSchema)

using namespace korqdev;

namespace {

// Serves both as the data manager's number and as the value of Id(), which is 16 bits wide, so it
// must stay below 65536.
constexpr uint32_t kKorContinuousRecordingDataId = 18821;
const char* const kKorContinuousRecordingTextSection = "ContinuousRecording";

// quantityKey completes the section name in the parameter file and asciiKey starts the key names
// in the device text, so changing either one makes existing files unreadable for that type. pnu is
// the base number of the channels, while logName appears in log lines only.
struct QuantityType {
    int32_t type;
    const char* quantityKey;
    const char* asciiKey;
    int32_t pnu;
    int32_t quantityId;
    int32_t powerFactor;
    const char* logName;
};

// Types are looked up by value and not by position, as the numbering has a gap at 2. Types 10 and
// 11 share pnu 420 and are told apart by their sub-index when the channels are added.
constexpr QuantityType kTypes[] = {
    {1, "Spannung", "U", 400, 6011, 0, "U"},
    {3, "Strom", "I", 401, 6010, 0, "I"},
    {4, "Frequenz", "f", 402, 6012, 0, "f"},
    {5, "Wirkleistung", "P", 403, 6013, 0, "P"},
    {6, "Blindleistung", "Q", 404, 6014, 0, "Q"},
    {7, "Scheinleistung", "S", 405, 6015, 0, "S"},
    {8, "Leistungsfaktor", "PHI", 406, 6017, 1, "cos"},
    {9, "Symmetrie Strom und Spannung", "SYM", 410, 6023, 0, "SYM"},
    {10, "Flicker Kurzzeit", "FS", 420, 6024, 0, "Flicker S"},
    {11, "Flicker Langzeit", "FL", 420, 6025, 0, "Flicker L"},
    {12, "Oberschwingungsspannung", "HU", 500, 6026, 0, "HU"},
    {13, "Oberschwingungsstrom", "HI", 510, 6027, 0, "HI"},
    {14, "THD", "THDU", 430, 6028, 0, "THD"},
};

// Stands in for a type without a row. Its empty asciiKey makes MakeASCIIParams write nothing.
constexpr QuantityType kNoType{0, "", "", 0, 0, 0, ""};

// The reference stays valid for the whole run, as it points either into the table or to kNoType,
// both of which have static storage.
const QuantityType& TypeInfo(int32_t type)
{
    for (const QuantityType& info : kTypes)
        if (info.type == type)
            return info;
    return kNoType;
}

// harmonics is a single value that is copied to all 40 orders, so a type starts with either every
// order selected or none.
struct TypeDefaults {
    int32_t timebase;
    std::array<int32_t, 4> modes;
    int32_t harmonics;
};

TypeDefaults DefaultsOf(int32_t type)
{
    // The four modes follow the row order L1, L2, L3, sum. Type 1, for example, starts with three
    // rows on and the fourth on with minimum and maximum. For type 9 the first two entries mean
    // voltage and current instead, so {1, 0, 0, 0} records the voltage symmetry alone.
    switch (type) {
        case 1: return {26, {1, 1, 1, 2}, 0};
        case 3:
        case 4:
        case 5:
        case 6:
        case 7:
        case 8:
        case 13: return {26, {0, 0, 0, 0}, 0};
        case 9: return {26, {1, 0, 0, 0}, 0};
        case 10: return {30, {1, 1, 1, 1}, 0};
        case 11: return {31, {1, 1, 1, 1}, 0};
        case 12: return {26, {1, 1, 1, 1}, 1};
        case 14: return {26, {1, 1, 1, 1}, 0};
        // Also reached with type 0, when the type has not been set. Code 24 equals the initial
        // value of Timebase in the storage class.
        default: return {24, {0, 0, 0, 0}, 0};
    }
}

bool IsHarmonic(int32_t type)
{
    return type == 12 || type == 13;
}
bool IsFlicker(int32_t type)
{
    return type == 10 || type == 11;
}
// Flicker, voltage harmonics and type 14 follow the voltage rows, so they share their labels and
// their print layout.
bool IsVoltageLike(int32_t type)
{
    return type == 1 || IsFlicker(type) || type == 12 || type == 14;
}
bool IsCurrentLike(int32_t type)
{
    return type == 3 || type == 13;
}
// The four types whose channels include the sum row.
bool IsPowerLike(int32_t type)
{
    return type >= 5 && type <= 8;
}

const char* const kRowLogNames[4] = {"L1", "L2", "L3", "SUM"};

// The groups tested here do not overlap, so the order of the tests does not matter. Types 0 and 2
// match none of them and end as Other.
RowKind RowKindOf(int32_t type)
{
    if (IsVoltageLike(type))
        return RowKind::Voltage;
    if (IsCurrentLike(type))
        return RowKind::Current;
    if (IsPowerLike(type))
        return RowKind::Power;
    if (type == 4)
        return RowKind::Single;
    return type == 9 ? RowKind::Symmetry : RowKind::Other;
}

// A mode other than 1 or 2 is shown as off.
uint32_t ModeText(int32_t mode)
{
    if (mode == 1)
        return kStrOn;
    return mode == 2 ? kStrOnWithMinMax : kStrOff;
}

}  // namespace

// The cast is unchecked, so the source must be a storage of this same class and not null. The
// assignment copies every setting, including the two arrays.
void KorCfgContinuousRecordingDataStorage::CopyFrom(VkCfgDataStorage* source)
{
    *this = *static_cast<KorCfgContinuousRecordingDataStorage*>(source);
}

KorCfgContinuousRecording::KorCfgContinuousRecording(VkCfgComp* owner)
    : VkCfgDataMgr(kKorContinuousRecordingDataId, "KorCfgContinuousRecording", owner)
{
}

uint16_t KorCfgContinuousRecording::Id()
{
    return kKorContinuousRecordingDataId;
}

XCfgPage* KorCfgContinuousRecording::MakeDialog(int parent)
{
    return MakePage("KorContinuousRecordingDlg", parent, this, CfgManagerOf(GetOwner()));
}

// Runs with the type the owner has at this moment. Each call makes a new object and keeps no
// pointer to it, so the caller has to take it over.
VkCfgDataStorage* KorCfgContinuousRecording::MakeCfgDataStorage()
{
    // An owner of another class gives a null pointer here, and type 0 then selects the general
    // defaults.
    auto* owner = dynamic_cast<KorContinuousRecording*>(GetOwner());
    const TypeDefaults defaults = DefaultsOf(owner ? owner->GetType() : 0);
    auto* storage = new KorCfgContinuousRecordingDataStorage;
    storage->Timebase = defaults.timebase;
    storage->RecordingMode = defaults.modes;
    storage->Harmonics.fill(defaults.harmonics);
    return storage;
}

KorContinuousRecording::KorContinuousRecording(XCfgManager* manager) : VkCfgComp(manager)
{
    m_name = "KorContinuousRecording";
}

KorCfgContinuousRecordingDataStorage& KorContinuousRecording::Storage()
{
    return StorageOf<KorCfgContinuousRecordingDataStorage>(*this);
}

// Only the type and its section key change here. Settings that already exist keep their values,
// even if these were the defaults of another type.
void KorContinuousRecording::SetType(int32_t type)
{
    m_type = type;
    m_quantityKey = TypeInfo(type).quantityKey;
}

std::string KorContinuousRecording::GetASCIIKey() const
{
    return TypeInfo(m_type).asciiKey;
}

void KorContinuousRecording::Import(const std::string& file)
{
    KorCfgContinuousRecordingDataStorage& s = Storage();
    // The quantity key keeps the components of one file apart: type 1 uses section
    // KorContinuousRecordingSpannung and type 3 KorContinuousRecordingStrom. SetType must
    // therefore have run before Import or Export.
    const KeyReader keys(file, "KorContinuousRecording" + m_quantityKey);
    s.Timebase = keys.Word("Timebase", 19, kTimeBaseCodes);
    keys.List("RecordingMode", s.RecordingMode.data(), 4, Whole(0, 2));
    // The other types have no order list in the file, and their Harmonics array stays as it was.
    if (IsHarmonic(m_type))
        keys.List("Harmonics", s.Harmonics.data(), 40, kFlag);
    VkCfgComp::Import(file);
}

// Writes the keys that Import reads, under the same section name and the same condition for
// Harmonics. The two must be changed together.
int KorContinuousRecording::Export(const std::string& file)
{
    const KorCfgContinuousRecordingDataStorage& s = Storage();
    KeyWriter keys(file, "KorContinuousRecording" + m_quantityKey);
    keys.Put("Timebase", static_cast<uint16_t>(s.Timebase))
        .PutList("RecordingMode", s.RecordingMode.data(), 4);
    if (IsHarmonic(m_type))
        keys.PutList("Harmonics", s.Harmonics.data(), 40);
    // A failed write ends the export with 0, and the base class is then not called.
    if (!keys.Ok())
        return 0;
    return VkCfgComp::Export(file);
}

VkCfgDataMgr* KorContinuousRecording::MakeCfgData()
{
    return new KorCfgContinuousRecording(this);
}

KorContinuousRecording::Names KorContinuousRecording::GetChannelNames(int32_t netMode)
{
    return LabelsOfRows(RowKindOf(m_type), netMode, Storage().RecordingMode);
}

// The keys are built from the type's ASCII key. Type 1 gives U for the list of recorded rows,
// UMinMax plus a row label for each recorded row, and UTime for the averaging time.
// ReadASCIIParams takes the same names apart again, so both must agree on them.
void KorContinuousRecording::MakeASCIIParams(const std::string& file)
{
    const KorCfgContinuousRecordingDataStorage& s = Storage();
    const KorCfgPrConnectionDataStorage network = NetworkOf(this);
    // Null when no row fits the frequency and code, in which case the Time keys are left out.
    const TimeBaseRow* row = TimeBaseByCode(network.Frequency, s.Timebase);
    const std::string key = GetASCIIKey();
    const Names names = GetChannelNames(network.NetMode);
    KeyWriter keys(file, kKorContinuousRecordingTextSection);
    // Symmetry has no row list. Voltage and current each get keys of their own, such as SYMU,
    // SYMUMinMaxON and SYMUTime, and they are written in net mode 3 only.
    if (m_type == 9) {
        if (network.NetMode != 3)
            return;
        const char* const parts[2] = {"U", "I"};
        for (int i = 0; i < 2; ++i) {
            if (names[i] != "ON")
                continue;
            const std::string k = key + parts[i];
            keys.Put(k, std::string("ON"))
                .Put(k + "MinMaxON", std::string(s.RecordingMode[i] == 2 ? "1" : "0"));
            // The device text holds whole seconds: 10000 ms becomes 10, and a remainder below one
            // second is dropped. Voltage and current share one Timebase, so both keys get the same
            // value.
            if (row)
                keys.Put(k + "Time", static_cast<uint16_t>(row->milliseconds / 1000));
        }
        return;
    }
    const std::string labels = JoinLabels(names);
    // With no recorded row nothing at all is written, not even the time.
    if (key.empty() || labels.empty())
        return;
    keys.Put(key, labels);
    // Flicker rows are only on or off in this text, so they get no MinMax keys.
    if (!IsFlicker(m_type))
        for (int r = 0; r < 4; ++r)
            if (!names[r].empty())
                keys.Put(key + "MinMax" + names[r],
                         std::string(s.RecordingMode[r] == 2 ? "1" : "0"));
    if (row)
        keys.Put(key + "Time", static_cast<uint16_t>(row->milliseconds / 1000));
    if (IsHarmonic(m_type)) {
        // The Set key is left out when no order is selected.
        const std::string set = JoinNumbers(SelectedOrders(s.Harmonics));
        if (!set.empty())
            keys.Put(key + "Set", set);
    }
}

// The network settings must be up to date before this call, because the frequency decides which
// time-base row a number of seconds belongs to.
void KorContinuousRecording::ReadASCIIParams(const std::string& file)
{
    KorCfgContinuousRecordingDataStorage& s = Storage();
    const int32_t frequency = NetworkOf(this).Frequency;
    const std::string key = GetASCIIKey();
    const KeyReader keys(file, kKorContinuousRecordingTextSection);
    const auto readTime = [&](const std::string& timeKey) {
        const int64_t seconds = keys.Word(timeKey, 1, kWord);
        // If no row matches the time, Timebase keeps its former value. The seconds are turned back
        // into milliseconds for the search, so 10 looks for a row of 10000 ms.
        if (const TimeBaseRow* row = TimeBaseByMilliseconds(frequency, seconds * 1000))
            s.Timebase = row->code;
    };
    // The text names only the rows that are recorded, so all rows are switched off first.
    // Otherwise a row missing from the text would keep its old mode.
    s.RecordingMode.fill(0);
    if (m_type == 9) {
        const char* const parts[2] = {"U", "I"};
        for (int i = 0; i < 2; ++i) {
            const std::string k = key + parts[i];
            const std::string value = keys.Text(k);
            if (value != "ON") {
                if (i == 0)
                    readTime(k + "Time");  // the voltage's time is read even when it is off
                continue;
            }
            // value is ON here, which gives the same key name that MakeASCIIParams writes, for
            // example SYMIMinMaxON. A number other than 0 selects mode 2.
            s.RecordingMode[i] = keys.Word(k + "MinMax" + value, 0, kWord) != 0 ? 2 : 1;
            // Both parts write the same Timebase. The current comes second, so its time wins when
            // it is on.
            readTime(k + "Time");
        }
        return;
    }
    for (const std::string& token : SplitAtCommas(keys.Text(key))) {
        // Rows count from 1 here, and 0 means an unknown label, which is skipped. Row 1 is
        // therefore element 0 of RecordingMode.
        const int32_t row = RowOfLabel(token);
        if (row == 0)
            continue;
        s.RecordingMode[row - 1] = 1;
        // The token is used just as it stands in the list, because the MinMax key was built from
        // the same label.
        if (!IsFlicker(m_type) && keys.Word(key + "MinMax" + token, 0, kFlag) == 1)
            s.RecordingMode[row - 1] = 2;
    }
    readTime(key + "Time");
    if (IsHarmonic(m_type))
        ReadHarmonicSet(file, kKorContinuousRecordingTextSection, key + "Set", s.Harmonics);
}

std::string KorContinuousRecording::GetChannelRange(double& min, double& max)
{
    const KorCfgPrConnectionDataStorage network = NetworkOf(this);
    const double uMax = CutToTwoDigits(VoltageSpan(network));
    const double iMax = CurrentSpan(network);
    // The factor 1000 scales the product of the two ratios. With a voltage ratio of 1 and a
    // current ratio of 20 the range becomes 20000, and types 5 and 6 use it in both directions
    // while type 7 starts at 0.
    const double power = 1000 * VoltageRatio(network) * CurrentRatio(network);
    min = 0;
    max = 0;
    switch (m_type) {
        case 1: max = uMax; break;
        case 3: max = iMax; break;
        case 5:
        case 6: min = -power, max = power; break;
        case 7: max = power; break;
        case 8: min = -0.8, max = 0.8; break;
        case 9:
        case 10:
        case 11:
        case 14: max = 10; break;
        case 12: min = 0.01, max = 10; break;
        case 13: min = 0.001, max = CurrentRatio(network); break;
        // Type 4 ends here with 0 to 0, as GetActiveChannelList sets the limits of the frequency
        // itself.
        default: break;
    }
    return GetASCIIKey();
}

// Takes quantity and power factor from the type table, so callers pass only what differs from
// channel to channel.
void KorContinuousRecording::AddChannel(ChannelFactory factory, ChannelList* list, int32_t pnu,
                                        int32_t subIndex, const std::string& extra, double min,
                                        double max, int32_t averageTime)
{
    const QuantityType& info = TypeInfo(m_type);
    // Harmonic channels carry their sub-index in the text. Order 5 starts with 5, its minimum with
    // 45 and its maximum with 85.
    const std::string text =
        IsHarmonic(m_type) ? std::to_string(subIndex & 0xFFFF) + " " + extra : extra;
    AppendChannel(
        factory, list,
        {ChannelId(pnu, subIndex), info.quantityId, info.powerFactor, text, min, max, averageTime});
}

// Values are appended before the minimum and maximum channels in each case that has both. The
// sub-indices form separate blocks for values, minimums and maximums, so that no two channels of a
// quantity share a number.
void KorContinuousRecording::GetActiveChannelList(ChannelList* list, ChannelFactory factory)
{
    if (!factory)
        return;
    const KorCfgContinuousRecordingDataStorage& s = Storage();
    const KorCfgPrConnectionDataStorage network = NetworkOf(this);
    double min = 0, max = 0;
    GetChannelRange(min, max);
    // A copy, so the change of the labels below reaches only the channel texts and not the names
    // written to the device.
    Names names = GetChannelNames(network.NetMode);
    const int32_t averageTime = TimeBaseMilliseconds(network.Frequency, s.Timebase);
    if (m_type == 1)
        for (std::string& name : names)
            if (name == "L1" || name == "L2" || name == "L3")
                name += "-N";
    const QuantityType& info = TypeInfo(m_type);
    // A row counts only if it is switched on and also has a label in the present net mode.
    const auto on = [&](int r) { return s.RecordingMode[r] != 0 && !names[r].empty(); };
    const auto minMax = [&](int r) { return s.RecordingMode[r] == 2 && !names[r].empty(); };
    const auto add = [&](int32_t pnu, int32_t sub, const std::string& extra, double lo, double hi) {
        AddChannel(factory, list, pnu, sub, extra, lo, hi, averageTime);
    };
    // The space before the phase is dropped when there is none, giving "Cont f min" beside "Cont U
    // L1 min". Phases come from kRowLogNames, so the log shows L1 even where the channel text says
    // L1-N.
    const auto log = [&](const char* phase, const char* suffix) {
        vasko32::LogMsgLn("add Channel: Cont %s%s%s%s\n", info.logName, *phase ? " " : "", phase,
                          suffix);
    };
    // Rows 0..rows-1: the values, then minimum and maximum of the rows that have them.
    const auto addRows = [&](int rows, int32_t minOffset, int32_t maxOffset) {
        for (int r = 0; r < rows; ++r)
            if (on(r)) {
                add(info.pnu, r, names[r], min, max);
                log(kRowLogNames[r], "");
            }
        for (int r = 0; r < rows; ++r)
            if (minMax(r)) {
                // The added 1 makes each block start right after the one before. With offsets 2
                // and 5, values take 0 to 2, minimums 3 to 5 and maximums 6 to 8.
                add(info.pnu, minOffset + r + 1, names[r], min, max);
                add(info.pnu, maxOffset + r + 1, names[r], min, max);
                log(kRowLogNames[r], " min");
                log(kRowLogNames[r], " max");
            }
    };
    switch (m_type) {
        case 1:
        case 3:
        // With L1 in mode 2 and L2 in mode 1, the sub-indices are appended in the order 0, 1, 3,
        // 6.
        case 14: addRows(3, 2, 5); break;
        case 4: {
            // The limits lie 0.1 around the nominal frequency, so 49.9 to 50.1 for code 1. Every
            // other code counts as 60.
            const double f = network.Frequency == 1 ? 50 : 60;
            if (s.RecordingMode[0] != 0) {
                add(info.pnu, 0, "", f - 0.1, f + 0.1);
                log("", "");
            }
            if (s.RecordingMode[0] == 2) {
                add(info.pnu, 1, "", f - 0.1, f + 0.1);
                add(info.pnu, 2, "", f - 0.1, f + 0.1);
                log("", " min");
                log("", " max");
            }
            break;
        }
        case 5:
        case 6:
        case 7:
        // Four rows with the sum: values 0 to 3, minimums 4 to 7, maximums 8 to 11.
        case 8: addRows(4, 3, 7); break;
        case 9: {
            const char* const parts[2] = {"U", "I"};
            for (int i = 0; i < 2; ++i)
                if (s.RecordingMode[i] != 0) {
                    // Voltage uses number 410 and current 411, each with sub-index 0 for the
                    // value, 1 for the minimum and 2 for the maximum.
                    add(410 + i, 0, parts[i], min, max);
                    log(parts[i], "");
                }
            for (int i = 0; i < 2; ++i)
                if (s.RecordingMode[i] == 2) {
                    add(410 + i, 1, parts[i], min, max);
                    add(410 + i, 2, parts[i], min, max);
                    log(parts[i], " min");
                    log(parts[i], " max");
                }
            break;
        }
        case 10:
        case 11:
            for (int r = 0; r < 3; ++r)
                if (on(r)) {
                    // Both flicker types use number 420: type 10 takes sub-indices 0 to 2 and type
                    // 11 takes 3 to 5.
                    add(info.pnu, m_type == 10 ? r : r + 3, names[r], min, max);
                    log(kRowLogNames[r], "");
                }
            break;
        case 12:
        case 13: {
            const std::vector<int32_t> orders = SelectedOrders(s.Harmonics);
            const auto logOrder = [&](int r, int32_t h, const char* suffix) {
                vasko32::LogMsgLn("add Channel: Cont %s %s-%02d%s\n", info.logName, kRowLogNames[r],
                                  h, suffix);
            };
            for (int r = 0; r < 3; ++r)
                if (on(r))
                    for (int32_t h : orders) {
                        // The phase is part of the channel number and the order is the sub-index.
                        // Order 5 of L2 in the voltage harmonics is number 501, sub-index 5.
                        add(info.pnu + r, h, names[r], min, max);
                        logOrder(r, h, "");
                    }
            for (int r = 0; r < 3; ++r)
                if (minMax(r))
                    for (int32_t h : orders) {
                        // With orders up to 40 the blocks cannot meet: values lie in 1 to 40,
                        // minimums in 41 to 80 and maximums in 81 to 120.
                        add(info.pnu + r, h + 40, names[r], min, max);
                        add(info.pnu + r, h + 80, names[r], min, max);
                        logOrder(r, h, " min");
                        logOrder(r, h, " max");
                    }
            break;
        }
        default: break;
    }
}

// Prints the rows that apply to the type and net mode, including those that are off, whereas the
// channel list leaves the latter out.
void KorContinuousRecording::GetPrintLines(LinePrinter* printer)
{
    const KorCfgContinuousRecordingDataStorage& s = Storage();
    const KorCfgPrConnectionDataStorage network = NetworkOf(this);
    PrintLine(printer, "  " + m_name);
    if (!IsFlicker(m_type))
        if (const TimeBaseRow* row = TimeBaseByCode(network.Frequency, s.Timebase))
            PrintLine(printer, LoadResString(kStrPrintAveragingTime) + row->text);
    // These labels are for the print-out only and are fixed here, not taken from GetChannelNames.
    // In a net mode other than 0, 1 or 3 they stay empty.
    Names print;
    if (network.NetMode == 0)
        print = {"L1", "", "", ""};
    else if (network.NetMode == 1)
        print =
            IsCurrentLike(m_type) ? Names{"L1", "L2", "L3", ""} : Names{"L12", "L23", "L31", "SUM"};
    else if (network.NetMode == 3)
        print =
            IsCurrentLike(m_type) ? Names{"L1", "L2", "L3", ""} : Names{"L1N", "L2N", "L3N", "SUM"};
    const auto rowLine = [&](int r) {
        PrintLine(printer,
                  "    " + print[r] + "\t:\t" + LoadResString(ModeText(s.RecordingMode[r])));
    };
    if (IsVoltageLike(m_type)) {
        rowLine(0);
        if (network.NetMode != 0)
            rowLine(1), rowLine(2);
    } else if (IsCurrentLike(m_type)) {
        rowLine(0);
        // The second current row is printed in net mode 3 only, so net mode 1 shows L1 and L3.
        if (network.NetMode == 3)
            rowLine(1);
        if (network.NetMode != 0)
            rowLine(2);
    } else if (IsPowerLike(m_type)) {
        if (network.NetMode == 1) {
            // Net mode 1 has only the sum row for power, while net mode 0 has only the first
            // phase.
            rowLine(3);
        } else if (network.NetMode == 0) {
            rowLine(0);
        } else {
            for (int r = 0; r < 4; ++r)
                rowLine(r);
        }
    } else if (m_type == 4) {
        PrintLine(printer, "    f\t:\t" + LoadResString(ModeText(s.RecordingMode[0])));
    } else if (m_type == 9) {
        PrintLine(printer, LoadResString(kStrPrintSymmetryVoltage) +
                               LoadResString(ModeText(s.RecordingMode[0])));
        PrintLine(printer, LoadResString(kStrPrintSymmetryCurrent) +
                               LoadResString(ModeText(s.RecordingMode[1])));
    }
    if (IsHarmonic(m_type))
        PrintHarmonicOrders(printer, s.Harmonics);
}
