/*
 * Keeps a selection flag, two thresholds and a display factor per threshold for forty harmonics,
 * and moves them between memory, a configuration file, the parameter text and the printout. The
 * reading and writing methods share the one storage object behind Storage(), which the data
 * manager creates with its starting values. The parent component matters twice: its name decides
 * the starting thresholds, and its quantity key completes the section name in the configuration
 * file. For the parameter text and the printout, the caller supplies the key prefix or the kind
 * instead.
 */
#include "Lib/components/DistHarmonic.h"

#include "Lib/components/ComponentStrings.h"
#include "Lib/components/ComponentSupport.h"
#include "Lib/components/KorDistortionRecording.h"
#include "Lib/components/PageRegistry.h"
#include "Lib/components/Thresholds.h"
#include "Lib/entry/Resources.h"

ZEB_IMPLEMENT_SERIAL(KorCfgDistHarmonicDataStorage, VkCfgDataStorage, CRuntimeClass::kNoSchema)
ZEB_IMPLEMENT_DYNAMIC(KorCfgDistHarmonic, VkCfgDataMgr)
ZEB_IMPLEMENT_SERIAL(DistHarmonic, VkCfgComp, CRuntimeClass::kNoSchema)

using namespace korqdev;

namespace {

constexpr uint32_t kDataId = 18815;
constexpr uint16_t kPageId = 3024;
// The section name is fixed, so it is the key prefix that keeps the entries of different
// quantities apart.
const char* const kTextSection = "EventRecording";

// Thresholds 1 and 2 of the voltage harmonics 1 to 40, in % of the fundamental.
constexpr double kVoltageThresholds[40][2] = {
    {0, 0},   {2, 4},   {5, 10},  {1, 2},   {6, 12},  {0.5, 1}, {5, 10},  {0.5, 1},
    {1.5, 3}, {0.5, 1}, {3.5, 7}, {0.5, 1}, {3, 6},   {0.5, 1}, {0.5, 1}, {0.5, 1},
    {2, 4},   {0.5, 1}, {1.5, 3}, {0.5, 1}, {0.5, 1}, {0.5, 1}, {1.5, 3}, {0.5, 1},
    {1.5, 3}, {0, 0},   {0, 0},   {0, 0},   {0, 0},   {0, 0},   {0, 0},   {0, 0},
    {0, 0},   {0, 0},   {0, 0},   {0, 0},   {0, 0},   {0, 0},   {0, 0},   {0, 0},
};

}  // namespace

KorCfgDistHarmonicDataStorage::KorCfgDistHarmonicDataStorage()
{
    // A factor of 1 shows a threshold in its base unit. The zeros from the member initialiser are
    // not among the display factors, so they are replaced here.
    for (auto& factors : HarmonicUnitFactor)
        factors = {1.0, 1.0};
}

void KorCfgDistHarmonicDataStorage::CopyFrom(VkCfgDataStorage* source)
{
    *this = *static_cast<KorCfgDistHarmonicDataStorage*>(source);
}

KorCfgDistHarmonic::KorCfgDistHarmonic(VkCfgComp* owner)
    : VkCfgDataMgr(kDataId, "KorCfgDistHarmonic", owner)
{
}

uint16_t KorCfgDistHarmonic::Id()
{
    return kPageId;
}

XCfgPage* KorCfgDistHarmonic::MakeDialog(int parent)
{
    return MakePage("DistHarmonicDlg", parent, this, nullptr);
}

VkCfgDataStorage* KorCfgDistHarmonic::MakeCfgDataStorage()
{
    auto* storage = new KorCfgDistHarmonicDataStorage;
    VkCfgComp* owner = GetOwner();
    VkCfgComp* parent = owner ? owner->GetParent() : nullptr;
    // The parent is recognised by its name as the resources spell it, so it must already have that
    // name when the storage is made. Without a parent, or under another name, all thresholds stay
    // 0. Index h belongs to harmonic h + 1: index 4 gives the 5th harmonic the thresholds 6 and
    // 12.
    if (parent && parent->GetName() == LoadResString(kStrHarmonicVoltage))
        for (size_t h = 0; h < storage->HarmonicValue.size(); ++h)
            storage->HarmonicValue[h] = {kVoltageThresholds[h][0], kVoltageThresholds[h][1]};
    return storage;
}

DistHarmonic::DistHarmonic(XCfgManager* manager) : VkCfgComp(manager)
{
    m_name = "DistHarmonic";
}

KorCfgDistHarmonicDataStorage& DistHarmonic::Storage()
{
    return StorageOf<KorCfgDistHarmonicDataStorage>(*this);
}

std::string DistHarmonic::Section()
{
    auto* parent = dynamic_cast<KorDistortionRecording*>(GetParent());
    // The quantity key gives each quantity a section of its own. Without a parent of the expected
    // type the name ends after "KorDistortionRecording".
    return "KorDistortionRecording" + (parent ? parent->GetQuantityKey() : std::string());
}

int32_t DistHarmonic::IsSelected(int32_t index)
{
    // An index outside the array counts as not selected.
    if (index < 0 || index >= 40)
        return 0;
    return Storage().HarmonicSelection[index];
}

int DistHarmonic::IsConfigurable()
{
    return 0;
}

void DistHarmonic::GetPrintLines(LinePrinter*)
{
}

void DistHarmonic::Import(const std::string& file)
{
    KorCfgDistHarmonicDataStorage& s = Storage();
    const KeyReader keys(file, Section());
    keys.List("HarmonicSelection", s.HarmonicSelection.data(), 40, kFlag);
    for (int i = 0; i < 40; ++i) {
        s.HarmonicValue[i][0] = keys.Double(IndexedKey("HarmonicValue", i, 1), 0.0, kFinite);
        s.HarmonicValue[i][1] = keys.Double(IndexedKey("HarmonicValue", i, 2), 0.0, kFinite);
        // Unlike the thresholds, the factors go through UsableUnitFactor before they are stored,
        // and their fallback is 1 instead of 0.
        s.HarmonicUnitFactor[i][0] =
            UsableUnitFactor(keys.Double(IndexedKey("HarmonicUnitFactor", i, 1), 1.0, kFinite));
        s.HarmonicUnitFactor[i][1] =
            UsableUnitFactor(keys.Double(IndexedKey("HarmonicUnitFactor", i, 2), 1.0, kFinite));
    }
    VkCfgComp::Import(file);
}

int DistHarmonic::Export(const std::string& file)
{
    const KorCfgDistHarmonicDataStorage& s = Storage();
    KeyWriter keys(file, Section());
    keys.PutList("HarmonicSelection", s.HarmonicSelection.data(), 40);
    for (int i = 0; i < 40; ++i)
        keys.Put(IndexedKey("HarmonicValue", i, 1), s.HarmonicValue[i][0])
            .Put(IndexedKey("HarmonicValue", i, 2), s.HarmonicValue[i][1])
            .Put(IndexedKey("HarmonicUnitFactor", i, 1), s.HarmonicUnitFactor[i][0])
            .Put(IndexedKey("HarmonicUnitFactor", i, 2), s.HarmonicUnitFactor[i][1]);
    // A failed write returns 0 here, and the export of the base class is then not run.
    if (!keys.Ok())
        return 0;
    return VkCfgComp::Export(file);
}

VkCfgDataMgr* DistHarmonic::MakeCfgData()
{
    return new KorCfgDistHarmonic(this);
}

void DistHarmonic::MakeASCIIParams(const std::string& file, const std::string& prefix)
{
    const KorCfgDistHarmonicDataStorage& s = Storage();
    const std::vector<int32_t> orders = SelectedOrders(s.HarmonicSelection);
    // With no harmonic selected nothing is written, not even an empty "Set" key.
    if (orders.empty())
        return;
    KeyWriter keys(file, kTextSection);
    // With prefix "HU" and harmonics 3 and 5 selected, the keys are "HUSet", "HUTH3" and "HUTH5".
    // The key carries the order itself, while the arrays are read at the order minus 1.
    keys.Put(prefix + "Set", JoinNumbers(orders));
    for (int32_t h : orders)
        keys.Put(prefix + "TH" + std::to_string(h),
                 ThresholdList(s.HarmonicValue[h - 1].data(), 2));
}

void DistHarmonic::ReadASCIIParams(const std::string& file, const std::string& prefix)
{
    KorCfgDistHarmonicDataStorage& s = Storage();
    // The selection has to be read first, because the loop below looks up thresholds for selected
    // harmonics only.
    ReadHarmonicSet(file, kTextSection, prefix + "Set", s.HarmonicSelection);
    const KeyReader keys(file, kTextSection);
    for (size_t i = 0; i < 40; ++i) {
        // Cleared before the selection is tested, so a harmonic that is no longer selected ends
        // with 0 and not with its earlier thresholds.
        s.HarmonicValue[i] = {0.0, 0.0};
        const std::string key = prefix + "TH" + std::to_string(i + 1);
        if (s.HarmonicSelection[i])
            ReadThresholdList(key, keys.Text(key), s.HarmonicValue[i].data(), 2);
    }
}

void DistHarmonic::PrintHarmonics(LinePrinter* printer, const std::string& kind)
{
    const KorCfgDistHarmonicDataStorage& s = Storage();
    const std::string unit = kind == "HU" ? "%" : "A";
    PrintHarmonicOrders(printer, s.HarmonicSelection);
    ThresholdPrefix prefix;
    for (int32_t h : SelectedOrders(s.HarmonicSelection)) {
        const auto& values = s.HarmonicValue[h - 1];
        const auto& factors = s.HarmonicUnitFactor[h - 1];
        // A threshold of 0 counts as not set and is left out. Two set thresholds are joined by a
        // comma, a single one stands without it, and with none the line shows just its label.
        std::string text;
        if (values[0] != 0.0)
            text = prefix.Text(values[0], factors[0]) + unit;
        if (values[1] != 0.0)
            text += (values[0] != 0.0 ? "," : "") + prefix.Text(values[1], factors[1]) + unit;
        PrintLine(printer, FormatRes(kStrPrintLimit, h) + text);
    }
}
