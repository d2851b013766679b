/*
 * Holds what a binary output signals and the value this signal needs, and carries both through a
 * configuration file, the parameter text and the printout. The mode steers the value: pulse modes
 * 2 to 6 use Power, mode 8 uses cosphi, and the other modes use neither. The configuration file
 * stores both values whatever the mode, while the parameter text and the printout carry just the
 * one in use. The output number selects the sections and the starting mode, so SetType has to come
 * before these are needed.
 */
#include "Lib/components/KorBinaryOutput.h"

#include "Lib/components/ComponentStrings.h"
#include "Lib/components/ComponentSupport.h"
#include "Lib/components/PageRegistry.h"
#include "Lib/entry/Resources.h"

ZEB_IMPLEMENT_SERIAL(KorCfgBinaryOutputDataStorage, VkCfgDataStorage, CRuntimeClass::kNoSchema)
ZEB_IMPLEMENT_DYNAMIC(KorCfgBinaryOutput, VkCfgDataMgr)
ZEB_IMPLEMENT_SERIAL(KorBinaryOutput, VkCfgComp, CRuntimeClass::kNoSchema)

using namespace korqdev;

namespace {

constexpr uint32_t kKorBinaryOutputDataId = 18815;
constexpr int32_t kModeCosPhi = 8;
constexpr ValueRange kModes = Whole(0, 9);
constexpr ValueRange kCosPhi{-1, 1};

// Indexed by mode, so the order must follow the mode numbers 0 to 9. A new mode needs its text at
// the matching place and a wider kModes to be accepted on reading.
constexpr uint32_t kModeTexts[] = {
    kStrOff,
    kStrOutputActive,
    kStrOutputActiveImport,
    kStrOutputActiveExport,
    kStrOutputReactiveImport,
    kStrOutputReactiveExport,
    kStrOutputApparent,
    kStrOutputPowerDirection,
    kStrOutputCosPhi,
    kStrOutputVoltageDip,
};

bool IsPulseMode(int32_t mode)
{
    return mode >= 2 && mode <= 6;
}

// The value line's label of a pulse mode.
uint32_t PulseLabel(int32_t mode)
{
    // Expects a pulse mode: 2 and 3 give the kWh label, 4 and 5 the kvarh label, and 6 the kVAh
    // label. Other numbers would also receive one of these labels, so IsPulseMode is tested before
    // the call.
    if (mode <= 3)
        return kStrPrintKwhPerPulse;
    return mode <= 5 ? kStrPrintKvarhPerPulse : kStrPrintKvahPerPulse;
}

}  // namespace

void KorCfgBinaryOutputDataStorage::CopyFrom(VkCfgDataStorage* source)
{
    *this = *static_cast<KorCfgBinaryOutputDataStorage*>(source);
}

KorCfgBinaryOutput::KorCfgBinaryOutput(VkCfgComp* owner)
    : VkCfgDataMgr(kKorBinaryOutputDataId, "KorCfgBinaryOutput", owner)
{
}

uint16_t KorCfgBinaryOutput::Id()
{
    return kKorBinaryOutputDataId;
}

XCfgPage* KorCfgBinaryOutput::MakeDialog(int parent)
{
    return MakePage("KorBinOutDlg", parent, this, CfgManagerOf(GetOwner()));
}

VkCfgDataStorage* KorCfgBinaryOutput::MakeCfgDataStorage()
{
    auto* storage = new KorCfgBinaryOutputDataStorage;
    auto* owner = dynamic_cast<KorBinaryOutput*>(GetOwner());
    // Only output number 1 starts in mode 1. A missing owner, one of another type, or one whose
    // number is still the initial 0 leads to mode 9.
    storage->BinaryOpMode = owner && owner->GetType() == 1 ? 1 : 9;
    return storage;
}

KorBinaryOutput::KorBinaryOutput(XCfgManager* manager) : VkCfgComp(manager)
{
    m_name = "KorBinaryOutput";
}

KorCfgBinaryOutputDataStorage& KorBinaryOutput::Storage()
{
    return StorageOf<KorCfgBinaryOutputDataStorage>(*this);
}

std::string KorBinaryOutput::ModeText(int32_t mode)
{
    // The upper bound comes from the table, so a text added there is reachable without a change
    // here.
    if (mode < 0 || mode >= static_cast<int32_t>(std::size(kModeTexts)))
        return {};
    return LoadResString(kModeTexts[mode]);
}

void KorBinaryOutput::Import(const std::string& file)
{
    KorCfgBinaryOutputDataStorage& s = Storage();
    // The number is part of the section name, which lets both outputs share one file.
    const KeyReader keys(file, "KorBinaryOutput" + std::to_string(m_type));
    s.BinaryOpMode = keys.Word("BinaryOpMode", 1, kModes);
    s.Power = keys.Double("Power", 0, kFinite);  // a pulse value has no bounds
    s.cosphi = keys.Double("cosphi", 1, kCosPhi);
    VkCfgComp::Import(file);
}

int KorBinaryOutput::Export(const std::string& file)
{
    const KorCfgBinaryOutputDataStorage& s = Storage();
    KeyWriter keys(file, "KorBinaryOutput" + std::to_string(m_type));
    keys.Put("BinaryOpMode", static_cast<uint16_t>(s.BinaryOpMode))
        .Put("Power", s.Power)
        .Put("cosphi", s.cosphi);
    if (!keys.Ok())
        return 0;
    return VkCfgComp::Export(file);
}

VkCfgDataMgr* KorBinaryOutput::MakeCfgData()
{
    return new KorCfgBinaryOutput(this);
}

void KorBinaryOutput::MakeASCIIParams(const std::string& file)
{
    const KorCfgBinaryOutputDataStorage& s = Storage();
    KeyWriter keys(file, m_type == 1 ? "BinaryOutput1" : "BinaryOutput2");
    keys.Put("Mode", static_cast<uint16_t>(s.BinaryOpMode));
    // Mode 4 writes Power under "Value", mode 8 writes cosphi under the same key, and mode 9
    // writes no "Value" at all.
    if (IsPulseMode(s.BinaryOpMode))
        keys.Put("Value", NumText(s.Power));
    else if (s.BinaryOpMode == kModeCosPhi)
        keys.Put("Value", NumText(s.cosphi));
}

void KorBinaryOutput::ReadASCIIParams(const std::string& file)
{
    KorCfgBinaryOutputDataStorage& s = Storage();
    const KeyReader keys(file, m_type == 1 ? "BinaryOutput1" : "BinaryOutput2");
    // The mode has to be read first, because it decides whether "Value" means energy per pulse or
    // a cos phi from -1 to 1. A field that the mode does not use keeps its earlier content.
    s.BinaryOpMode = keys.Word("Mode", 0, kModes);
    if (IsPulseMode(s.BinaryOpMode))
        s.Power = keys.Double("Value", 0, kFinite);
    else if (s.BinaryOpMode == kModeCosPhi)
        s.cosphi = keys.Double("Value", 1, kCosPhi);
}

void KorBinaryOutput::GetPrintLines(LinePrinter* printer)
{
    const KorCfgBinaryOutputDataStorage& s = Storage();
    PrintLine(printer, FormatRes(kStrPrintBinaryOutput, m_type));
    PrintLine(printer, LoadResString(kStrPrintOutput) + ModeText(s.BinaryOpMode));
    // These are the same tests as in MakeASCIIParams, so the printout shows the value that the
    // parameter text carries.
    if (IsPulseMode(s.BinaryOpMode))
        PrintLine(printer, LoadResString(PulseLabel(s.BinaryOpMode)) + NumText(s.Power));
    else if (s.BinaryOpMode == kModeCosPhi)
        PrintLine(printer, LoadResString(kStrPrintThreshold) + NumText(s.cosphi));
}
