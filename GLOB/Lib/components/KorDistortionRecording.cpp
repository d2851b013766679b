/*
 * Keeps the recording settings of one measured quantity, selected by a type number from 16 to 26,
 * and turns them into a configuration file, the device's parameter text, a channel list and a
 * printout. A static table supplies the keys, units and threshold counts per type, and small
 * predicates group the types so that the methods can branch on the group. The values live in one
 * data storage reached through Storage(), and its defaults depend on the type, so SetType belongs
 * before the storage is created or a file is read. Net mode and frequency are asked of the network
 * component when needed. The two harmonic types hand part of the work to a DistHarmonic child.
 */
#include "Lib/components/KorDistortionRecording.h"

#include "Lib/components/ComponentStrings.h"
#include "Lib/components/ComponentSupport.h"
#include "Lib/components/DistHarmonic.h"
#include "Lib/components/Network.h"
#include "Lib/components/PageRegistry.h"
#include "Lib/components/RowLabels.h"
#include "Lib/components/Thresholds.h"
#include "Lib/components/TimeBase.h"
#include "Lib/entry/Resources.h"
#include "VASKO32/log/Log.h"

ZEB_IMPLEMENT_SERIAL(KorCfgDistortionRecordingDataStorage, VkCfgDataStorage,
                     CRuntimeClass::kNoSchema)
ZEB_IMPLEMENT_DYNAMIC(KorCfgDistortionRecording, VkCfgDataMgr)
ZEB_IMPLEMENT_SERIAL(KorDistortionRecording, VkCfgCtr, CRuntimeClass::kNoSchema)

using namespace korqdev;

namespace {

// Serves both as the id given to the base manager and as the result of Id().
constexpr uint32_t kKorDistortionRecordingDataId = 18821;
const char* const kKorDistortionRecordingTextSection = "EventRecording";
// Must equal the inner size of TriggerValue and UnitFactor, because loops and raw pointers into
// those arrays are bounded by it.
constexpr int32_t kMaxThresholds = 5;

struct DistortionType {
    int32_t type;
    // Completes the configuration file's section name, so changing a text here makes existing
    // files unreadable for that type.
    const char* quantityKey;
    // Stem of the parameter text keys: "U" leads to "U", "UTHL1" and "UTime".
    const char* asciiKey;
    const char* unit;
    // How many of the five stored thresholds are written to the parameter text and printed; Import
    // and Export handle all five regardless.
    int32_t thresholds;
    // Base channel code. The harmonic types add the position to it, the others pass the position
    // as the channel index.
    int32_t channelCode;
    int32_t quantityId;
    int32_t powerFactor;
    const char* logName;
};

// The type numbers must stay unique, since the lookup returns the first match.
constexpr DistortionType kKorDistortionRecordingTypes[] = {
    {16, "Spannung", "U", "V", 5, 1400, 6011, 0, "U"},
    {17, "Strom", "I", "A", 5, 1401, 6010, 0, "I"},
    {18, "Frequenz", "f", "Hz", 2, 1402, 6012, 0, "f"},
    {19, "Wirkleistung", "P", "W", 2, 1403, 6013, 0, "P"},
    {20, "Blindleistung", "Q", "var", 2, 1404, 6014, 0, "Q"},
    {21, "Scheinleistung", "S", "VA", 2, 1405, 6015, 0, "S"},
    {22, "Leistungsfaktor", "PHI", "", 2, 1406, 6017, 1, "cos"},
    {23, "Symmetrie Strom und Spannung", "SYM", "%", 5, 1410, 6023, 0, "SYM"},
    {24, "Oberschwingungsspannung", "HU", "%", 2, 1500, 6026, 0, "HU"},
    {25, "Oberschwingungsstrom", "HI", "A", 2, 1510, 6027, 0, "HI"},
    {26, "THD", "THDU", "%", 2, 1430, 6028, 0, "THD"},
};

// Stands in for an unknown type, so callers get a valid reference with empty texts and a threshold
// count of 0 instead of having to test for null.
constexpr DistortionType kKorDistortionRecordingNoType{0, "", "", "", 0, 0, 0, 0, ""};

const DistortionType& DistortionTypeInfo(int32_t type)
{
    for (const DistortionType& info : kKorDistortionRecordingTypes)
        if (info.type == type)
            return info;
    return kKorDistortionRecordingNoType;
}

bool IsDistortionVoltageLike(int32_t type)
{
    // THD (26) is grouped with the voltages, which decides its row labels.
    return type == 16 || type == 24 || type == 26;
}
bool IsDistortionCurrentLike(int32_t type)
{
    return type == 17 || type == 25;
}
bool IsDistortionPowerLike(int32_t type)
{
    // The range takes in the power factor (22), which therefore has a sum position like the
    // powers.
    return type >= 19 && type <= 22;
}
bool IsDistortionHarmonic(int32_t type)
{
    return type == 24 || type == 25;
}
// Voltage and current tell their time in half periods, the others in seconds.
bool TimeInHalfPeriods(int32_t type)
{
    return type == 16 || type == 17;
}

// Used for log lines only; the labels of channels and printouts are worked out separately.
const char* const kPositionLogNames[4] = {"L1", "L2", "L3", "SUM"};

// Maps the type to the row kind from which LabelsOfRows derives the position labels. Harmonics and
// THD fall under voltage or current, so only 18 and 23 need a case of their own.
RowKind DistortionRowKindOf(int32_t type)
{
    if (IsDistortionVoltageLike(type))
        return RowKind::Voltage;
    if (IsDistortionCurrentLike(type))
        return RowKind::Current;
    if (IsDistortionPowerLike(type))
        return RowKind::Power;
    if (type == 18)
        return RowKind::Single;
    return type == 23 ? RowKind::Symmetry : RowKind::Other;
}

}  // namespace

KorCfgDistortionRecordingDataStorage::KorCfgDistortionRecordingDataStorage()
{
    // A factor of 1 shows a threshold in its base unit; the zero left by the member initialiser
    // would be an unusable divisor.
    for (auto& factors : UnitFactor)
        factors.fill(1.0);
}

void KorCfgDistortionRecordingDataStorage::CopyFrom(VkCfgDataStorage* source)
{
    *this = *static_cast<KorCfgDistortionRecordingDataStorage*>(source);
}

KorCfgDistortionRecording::KorCfgDistortionRecording(VkCfgComp* owner)
    : VkCfgDataMgr(kKorDistortionRecordingDataId, "KorCfgDistortionRecording", owner)
{
}

uint16_t KorCfgDistortionRecording::Id()
{
    return kKorDistortionRecordingDataId;
}

XCfgPage* KorCfgDistortionRecording::MakeDialog(int parent)
{
    return MakePage("KorDistortionRecordingDlg", parent, this, CfgManagerOf(GetOwner()));
}

// Builds the storage with defaults for the type the owner has at this moment. A later SetType does
// not revise them. An owner of another class counts as type 0 and gets the plain member defaults.
VkCfgDataStorage* KorCfgDistortionRecording::MakeCfgDataStorage()
{
    auto* owner = dynamic_cast<KorDistortionRecording*>(GetOwner());
    auto* s = new KorCfgDistortionRecordingDataStorage;
    // Fills the positions first to last, both included, with the same thresholds; those not listed
    // stay 0. For type 22 the rows 0 to 3 each become 0.9, 0.8, 0, 0, 0. The list must not exceed
    // five values, as the index is not checked.
    const auto setPositions = [s](int first, int last, std::initializer_list<double> values) {
        for (int p = first; p <= last; ++p) {
            int j = 0;
            for (double value : values)
                s->TriggerValue[p][j++] = value;
        }
    };
    switch (owner ? owner->GetType() : 0) {
        case 16:
            s->Timebase = 1;
            s->RecordingMode = {1, 1, 1, 0};
            // Relative to 230 V, the default nominal voltage, these are 90, 70, 40, 10 and 1
            // percent. They are fixed numbers and do not follow a different nominal voltage.
            setPositions(0, 2, {207, 161, 92, 23, 2.3});
            break;
        case 17: s->Timebase = 1; break;
        case 18:
            s->Timebase = 19;
            s->RecordingMode = {1, 0, 0, 0};
            setPositions(0, 0, {50.5, 49.5});
            break;
        case 22: setPositions(0, 3, {0.9, 0.8}); break;
        case 23:
            s->RecordingMode = {1, 0, 0, 0};
            // In this type row 0 belongs to the voltage and row 1 to the current, so the rows are
            // not phases.
            setPositions(0, 0, {2, 0, 0, 0, 0});
            setPositions(1, 3, {2, 4, 6, 8, 10});
            break;
        case 26:
            s->Timebase = 26;
            s->RecordingMode = {1, 1, 1, 0};
            setPositions(0, 3, {8, 0});
            break;
        // The remaining types start with no position monitored and all thresholds at 0.
        default: break;
    }
    return s;
}

KorDistortionRecording::KorDistortionRecording(XCfgManager* manager) : VkCfgCtr(manager)
{
    m_name = "KorDistortionRecording";
}

KorCfgDistortionRecordingDataStorage& KorDistortionRecording::Storage()
{
    return StorageOf<KorCfgDistortionRecordingDataStorage>(*this);
}

// The quantity key is part of the section name used by Import and Export, so the type must be set
// before either runs. An unknown type leaves the key empty.
void KorDistortionRecording::SetType(int32_t type)
{
    m_type = type;
    m_quantityKey = DistortionTypeInfo(type).quantityKey;
}

// Finds the child by its name in the loaded string resources, so the child must carry exactly that
// text. The result is null for other types, and also when no child of that name and class exists;
// callers have to check.
DistHarmonic* KorDistortionRecording::Harmonics()
{
    if (!IsDistortionHarmonic(m_type))
        return nullptr;
    const uint32_t name = m_type == 24 ? kStrHarmonicsOfVoltage : kStrHarmonicsOfCurrent;
    return dynamic_cast<DistHarmonic*>(GetComp(LoadResString(name)));
}

// Overwrites both output arguments in every case; an unknown type yields empty texts and a count
// of 0.
std::string KorDistortionRecording::GetKeyAndUnit(std::string& unit, int32_t& count) const
{
    const DistortionType& info = DistortionTypeInfo(m_type);
    unit = info.unit;
    count = info.thresholds;
    return info.asciiKey;
}

// Reads the section that Export writes, then lets the base class import from the same file.
// Whether thresholds are read depends on the component's name rather than on m_type: the two
// harmonic names skip them.
void KorDistortionRecording::Import(const std::string& file)
{
    KorCfgDistortionRecordingDataStorage& s = Storage();
    const KeyReader keys(file, "KorDistortionRecording" + m_quantityKey);
    keys.List("RecordingMode", s.RecordingMode.data(), 4, kFlag);
    s.Timebase = keys.Word("Timebase", 13, kTimeBaseCodes);
    if (m_name != LoadResString(kStrHarmonicVoltage) &&
        m_name != LoadResString(kStrHarmonicCurrent))
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < kMaxThresholds; ++j) {
                s.TriggerValue[i][j] = keys.Double(IndexedKey("TriggerValue", i, j), 0.0, kFinite);
                // A missing or zero factor would divide the thresholds by 0.
                s.UnitFactor[i][j] =
                    UsableUnitFactor(keys.Double(IndexedKey("UnitFactor", i, j), 1.0, kFinite));
            }
    VkCfgCtr::Import(file);
}

// Uses the same section, keys and name test as Import, and the two must change together. If
// writing fails, 0 is returned and the base class export is not started.
int KorDistortionRecording::Export(const std::string& file)
{
    const KorCfgDistortionRecordingDataStorage& s = Storage();
    KeyWriter keys(file, "KorDistortionRecording" + m_quantityKey);
    keys.PutList("RecordingMode", s.RecordingMode.data(), 4)
        .Put("Timebase", static_cast<uint16_t>(s.Timebase));
    if (m_name != LoadResString(kStrHarmonicVoltage) &&
        m_name != LoadResString(kStrHarmonicCurrent))
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < kMaxThresholds; ++j)
                keys.Put(IndexedKey("TriggerValue", i, j), s.TriggerValue[i][j])
                    .Put(IndexedKey("UnitFactor", i, j), s.UnitFactor[i][j]);
    if (!keys.Ok())
        return 0;
    return VkCfgCtr::Export(file);
}

VkCfgDataMgr* KorDistortionRecording::MakeCfgData()
{
    return new KorCfgDistortionRecording(this);
}

// Gives the unit and the value limits that GetActiveChannelList attaches to the channels. Limits
// for voltage, current and power follow the network settings, so they have to be fetched again
// after the network changes.
void KorDistortionRecording::GetRange(std::string& unit, double& min, double& max)
{
    const KorCfgPrConnectionDataStorage network = NetworkOf(this);
    const double uMax = VoltageSpan(network);
    const double iMax = CurrentSpan(network);
    int32_t count = 0;
    GetKeyAndUnit(unit, count);
    min = 0;
    max = 0;
    switch (m_type) {
        case 16: max = uMax; break;
        case 17:
        case 25: max = iMax; break;
        // Forty times the mains frequency: 50 * 40 = 2000 for code 1, otherwise 60 * 40 = 2400.
        case 18: max = (network.Frequency == 1 ? 50 : 60) * 40; break;
        case 19:
        // Active and reactive power can have either sign, apparent power cannot. With spans of 400
        // and 5, P and Q run from -2000 to 2000 and S from 0 to 2000.
        case 20: min = -uMax * iMax, max = uMax * iMax; break;
        case 21: max = uMax * iMax; break;
        case 22: min = -1, max = 1; break;
        case 23:
        case 24:
        case 26: max = 100; break;
        default: unit.clear(); break;
    }
}

// The labels depend on the current recording flags as well as on the net mode, so they must be
// fetched anew once RecordingMode has changed.
KorDistortionRecording::Labels KorDistortionRecording::GetPhaseLabels(int32_t netMode)
{
    return LabelsOfRows(DistortionRowKindOf(m_type), netMode, Storage().RecordingMode);
}

// Writes only what is monitored and labelled in the present net mode. ReadASCIIParams takes the
// same keys apart again, so the key patterns of both methods must agree.
void KorDistortionRecording::MakeASCIIParams(const std::string& file)
{
    const KorCfgDistortionRecordingDataStorage& s = Storage();
    const KorCfgPrConnectionDataStorage network = NetworkOf(this);
    std::string unit;
    int32_t count = 0;
    const std::string key = GetKeyAndUnit(unit, count);
    const Labels labels = GetPhaseLabels(network.NetMode);
    // Null if the stored code has no row for this frequency; the time key is then left out.
    const TimeBaseRow* row = TimeBaseByCode(network.Frequency, s.Timebase);
    KeyWriter keys(file, kKorDistortionRecordingTextSection);
    // Writes the averaging time in the unit the type calls for: half periods for voltage and
    // current, otherwise whole seconds, so that a row of 3000 ms is written as 3.
    const auto putTime = [&](const std::string& timeKey) {
        if (row)
            keys.Put(timeKey,
                     static_cast<uint16_t>(TimeInHalfPeriods(m_type) ? row->halfPeriods
                                                                     : row->milliseconds / 1000));
    };
    // Symmetry has separate keys for voltage and current in place of one list of positions. An
    // active voltage part gives "SYMU", "SYMUTHON" and "SYMUTime". Nothing is written unless the
    // net is four-wire.
    if (m_type == 23) {
        if (network.NetMode != 3)
            return;
        const char* const parts[2] = {"U", "I"};
        for (int p = 0; p < 2; ++p) {
            if (labels[p] != "ON")
                continue;
            const std::string k = key + parts[p];
            keys.Put(k, std::string("ON"))
                .Put(k + "TH" + labels[p], ThresholdList(s.TriggerValue[p].data(), count));
            putTime(k + "Time");
        }
        return;
    }
    // An empty list means that no position is on, and then neither thresholds nor time are
    // written.
    const std::string joined = JoinLabels(labels);
    if (key.empty() || joined.empty())
        return;
    keys.Put(key, joined);
    // Harmonic types have no threshold keys here; their child adds its own entries below under the
    // same key.
    if (!IsDistortionHarmonic(m_type))
        for (int p = 0; p < 4; ++p)
            if (!labels[p].empty())
                keys.Put(key + "TH" + labels[p], ThresholdList(s.TriggerValue[p].data(), count));
    putTime(key + "Time");
    if (DistHarmonic* harmonics = Harmonics())
        harmonics->MakeASCIIParams(file, key);
}

// Replaces the recording flags completely, but thresholds of positions the text does not name keep
// their former values.
void KorDistortionRecording::ReadASCIIParams(const std::string& file)
{
    KorCfgDistortionRecordingDataStorage& s = Storage();
    const int32_t frequency = NetworkOf(this).Frequency;
    std::string unit;
    int32_t count = 0;
    const std::string key = GetKeyAndUnit(unit, count);
    const KeyReader keys(file, kKorDistortionRecordingTextSection);
    // Looks up the time base row for the value read, undoing the unit chosen in MakeASCIIParams: 3
    // seconds is searched as 3000 ms. If no row fits, the stored time base stays.
    const auto readTime = [&](const std::string& timeKey) {
        const int64_t value = keys.Word(timeKey, 1, kWord);
        const TimeBaseRow* row = TimeInHalfPeriods(m_type)
                                     ? TimeBaseByHalfPeriods(frequency, value)
                                     : TimeBaseByMilliseconds(frequency, value * 1000);
        if (row)
            s.Timebase = row->code;
    };
    const auto readThresholds = [&](int p, const std::string& thresholdKey) {
        ReadThresholdList(thresholdKey, keys.Text(thresholdKey), s.TriggerValue[p].data(), kMaxThresholds);
    };
    // Cleared first because the text names only the active positions; without this, positions
    // switched off there would remain on.
    s.RecordingMode.fill(0);
    if (m_type == 23) {
        const char* const parts[2] = {"U", "I"};
        for (int p = 0; p < 2; ++p) {
            const std::string k = key + parts[p];
            const std::string value = keys.Text(k);
            if (value != "ON")
                continue;
            s.RecordingMode[p] = 1;
            readThresholds(p, k + "TH" + value);
            readTime(k + "Time");
        }
        return;
    }
    DistHarmonic* harmonics = Harmonics();
    for (const std::string& token : SplitAtCommas(keys.Text(key))) {
        // Positions count from 1 here so that 0 can mean "no such label"; the arrays count from 0,
        // hence the subtractions below.
        const int32_t position = RowOfLabel(token);
        if (position == 0)
            continue;  // names no position
        s.RecordingMode[position - 1] = 1;
        if (IsDistortionHarmonic(m_type)) {
            // The child is read only once a valid position has been found, so a text without
            // positions leaves its harmonics untouched.
            if (harmonics)
                harmonics->ReadASCIIParams(file, key);
        } else {
            readThresholds(position - 1, key + "TH" + token);
        }
    }
    readTime(key + "Time");
}

// Appends one channel per monitored position, or per position and selected harmonic. Without a
// factory nothing can be built and the list stays as it is.
void KorDistortionRecording::GetActiveChannelList(ChannelList* list, ChannelFactory factory)
{
    if (!factory)
        return;
    const KorCfgDistortionRecordingDataStorage& s = Storage();
    const KorCfgPrConnectionDataStorage network = NetworkOf(this);
    std::string unit;
    double min = 0, max = 0;
    GetRange(unit, min, max);
    Labels labels = GetPhaseLabels(network.NetMode);
    // Phase labels get the neutral as their reference, "L1" becoming "L1-N"; line-to-line and sum
    // labels stay as they are.
    for (std::string& label : labels)
        if (label == "L1" || label == "L2" || label == "L3")
            label += "-N";
    const int32_t averageTime = TimeBaseMilliseconds(network.Frequency, s.Timebase);
    const DistortionType& info = DistortionTypeInfo(m_type);
    const auto add = [&](int32_t code, int32_t index, const std::string& extra) {
        AppendChannel(factory, list,
                      {ChannelId(code, index), info.quantityId, info.powerFactor, extra, min, max,
                       averageTime});
    };
    // A flag may still be set for a position that the present net mode does not have; the empty
    // label keeps it out.
    const auto onAndLabelled = [&](int p) { return s.RecordingMode[p] != 0 && !labels[p].empty(); };
    const auto addPositions = [&](int positions) {
        for (int p = 0; p < positions; ++p)
            if (onAndLabelled(p)) {
                add(info.channelCode, p, labels[p]);
                vasko32::LogMsgLn("add Channel: Dist %s %s\n", info.logName, kPositionLogNames[p]);
            }
    };
    switch (m_type) {
        case 16:
        case 17:
        // These three types have no sum channel, so the fourth flag is ignored.
        case 26: addPositions(3); break;
        case 18:
            if (s.RecordingMode[0] != 0) {
                add(info.channelCode, 0, "");
                vasko32::LogMsgLn("add Channel: Dist f\n");
            }
            break;
        case 19:
        case 20:
        case 21:
        case 22: addPositions(4); break;
        case 23:
            if (s.RecordingMode[0] != 0) {
                // Both symmetry channels use index 0 and differ in the code alone: 1410 for
                // voltage, 1411 for current.
                add(1410, 0, "");
                vasko32::LogMsgLn("add Channel: Dist SYM U\n");
            }
            if (s.RecordingMode[1] != 0) {
                add(1411, 0, "");
                vasko32::LogMsgLn("add Channel: Dist SYM I\n");
            }
            break;
        case 24:
        case 25: {
            DistHarmonic* harmonics = Harmonics();
            if (!harmonics)
                break;
            // The position goes into the code and the harmonic number into the index. The fifth
            // voltage harmonic on L2 has code 1500 + 1 = 1501 and index 5, while the child is
            // asked for entry 4 because its selection counts from 0.
            for (int p = 0; p < 3; ++p)
                if (onAndLabelled(p))
                    for (int32_t h = 1; h <= 40; ++h)
                        if (harmonics->IsSelected(h - 1)) {
                            add(info.channelCode + p, h, "");
                            vasko32::LogMsgLn("add Channel: Dist %s %s-%02d\n", info.logName,
                                              kPositionLogNames[p], h);
                        }
            break;
        }
        default: break;
    }
}

// Chooses labels by net mode and type alone, unlike GetPhaseLabels, so that positions switched off
// are still printed with their state. An empty label suppresses the line.
void KorDistortionRecording::GetPrintLines(LinePrinter* printer)
{
    const KorCfgDistortionRecordingDataStorage& s = Storage();
    const KorCfgPrConnectionDataStorage network = NetworkOf(this);
    PrintLine(printer, "  " + m_name);
    if (const TimeBaseRow* row = TimeBaseByCode(network.Frequency, s.Timebase))
        PrintLine(printer, LoadResString(kStrPrintAveragingTime) + row->text);
    Labels labels;
    const bool asFourWire =
        network.NetMode == 3 || (network.NetMode == 1 && (m_type == 18 || m_type == 23));
    if (network.NetMode == 0)
        labels = {"L1", "", "", ""};
    else if (asFourWire)
        labels = IsDistortionCurrentLike(m_type) ? Labels{"L1", "L2", "L3", ""}
                                       : Labels{"L1N", "L2N", "L3N", "SUM"};
    else if (network.NetMode == 1 && IsDistortionVoltageLike(m_type))
        labels = {"L12", "L23", "L31", "SUM"};  // L31 is recorded, so it is printed too
    else if (network.NetMode == 1 && IsDistortionCurrentLike(m_type))
        labels = {"L1", "", "L3", ""};
    else if (network.NetMode == 1 && IsDistortionPowerLike(m_type))
        labels = {"", "", "", "SUM"};
    // Has to follow the chain above, since frequency has a single value in every net mode and
    // would otherwise print under a phase label.
    if (m_type == 18)
        labels = {"f", "", "", ""};
    PrintPositions(printer, labels);
}

// Prints the state of each labelled position, and its thresholds only when it is monitored.
void KorDistortionRecording::PrintPositions(LinePrinter* printer, const Labels& labels)
{
    const KorCfgDistortionRecordingDataStorage& s = Storage();
    std::string unit;
    int32_t count = 0;
    GetKeyAndUnit(unit, count);
    const std::string on = LoadResString(kStrOn);
    const std::string off = LoadResString(kStrOff);
    ThresholdPrefix prefix;
    // Limits are numbered from 1 on paper and stored from 0. Symmetry passes false because its
    // percentages are printed without a display factor.
    const auto thresholdLines = [&](int p, bool displayUnits) {
        for (int z = 1; z <= count; ++z) {
            const double value = s.TriggerValue[p][z - 1];
            const std::string text =
                displayUnits ? prefix.Text(value, s.UnitFactor[p][z - 1]) : NumText(value);
            PrintLine(printer, FormatRes(kStrPrintLimit, z) + text + unit);
        }
    };
    if (m_type == 23) {
        if (NetworkOf(this).NetMode == 1)
            return;
        const uint32_t titles[2] = {kStrPrintSymmetryVoltage, kStrPrintSymmetryCurrent};
        for (int p = 0; p < 2; ++p) {
            const bool monitored = s.RecordingMode[p] == 1;
            PrintLine(printer, LoadResString(titles[p]) + (monitored ? on : off));
            if (monitored)
                thresholdLines(p, false);
        }
        return;
    }
    // Harmonic types print the on/off state of three phases and leave the details to the child.
    if (IsDistortionHarmonic(m_type)) {
        for (int p = 0; p < 3; ++p)
            if (!labels[p].empty())
                PrintLine(printer,
                          "    " + labels[p] + "\t:\t" + (s.RecordingMode[p] == 1 ? on : off));
        if (DistHarmonic* harmonics = Harmonics())
            harmonics->PrintHarmonics(printer, GetKeyAndUnit(unit, count));
        return;
    }
    // Only the power group prints a fourth position; a "SUM" label set for a voltage type is not
    // reached.
    const int positions = IsDistortionPowerLike(m_type) ? 4 : 3;
    for (int p = 0; p < positions; ++p) {
        if (labels[p].empty())
            continue;
        const bool monitored = s.RecordingMode[p] == 1;
        PrintLine(printer, "    " + labels[p] + "\t:\t" + (monitored ? on : off));
        if (monitored)
            thresholdLines(p, true);
    }
}
