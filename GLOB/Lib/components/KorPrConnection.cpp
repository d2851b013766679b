/*
 * Keeps the description of the measured network (frequency, net mode, nominal voltage and
 * transformer ratios) and moves it between its data storage and three outside forms. Import and
 * Export use a configuration section with the internal codes, the ASCII methods use the device's
 * parameter text with translated numbers, and GetPrintLines produces readable text. Small pair
 * tables translate codes in both directions. All methods work on the one storage returned by
 * Storage(), so a change made by one is seen by the getters at once.
 */
#include "Lib/components/KorPrConnection.h"

#include "Lib/components/ComponentStrings.h"
#include "Lib/components/ComponentSupport.h"
#include "Lib/components/PageRegistry.h"
#include "Lib/entry/Resources.h"

ZEB_IMPLEMENT_SERIAL(KorCfgPrConnectionDataStorage, VkCfgDataStorage, CRuntimeClass::kNoSchema)
ZEB_IMPLEMENT_DYNAMIC(KorCfgPrConnection, VkCfgDataMgr)
ZEB_IMPLEMENT_SERIAL(KorPrConnection, VkCfgComp, CRuntimeClass::kNoSchema)

using namespace korqdev;

namespace {

// The manager is registered under this id, whereas Id() returns the page id below; the two are not
// interchangeable.
constexpr uint32_t kKorPrConnectionDataId = 10130;
constexpr uint16_t kKorPrConnectionPageId = 18812;
// Section of the configuration file, read and written with the internal codes. The next one
// belongs to the device's parameter text.
const char* const kKorPrConnectionSection = "KorPrConnection";
const char* const kKorPrConnectionTextSection = "NetworkParameter";

// Net mode and its [NetworkParameter] type; frequency code and its hertz.
constexpr int32_t kNetModeTypes[][2] = {{0, 1}, {1, 2}, {3, 3}};
// The internal code is in column 0 and the outside number in column 1, an order on which the
// Lookup calls rely.
constexpr int32_t kFrequencyHertz[][2] = {{1, 50}, {2, 60}};

// What the page accepts, in V and A.
constexpr ValueRange kVoltage{kAboveZero, 280};
constexpr ValueRange kPrimaryVoltage{kAboveZero, 1000000};
constexpr ValueRange kPrimaryCurrent{kAboveZero, 100000};
constexpr ValueRange kSecondaryCurrent{kAboveZero, 6};

// Searches column "from" (0 or 1) and returns the entry in the other column. With kNetModeTypes,
// value 2 and from 1, the pair {1, 2} matches and the result points to 1. It returns a pointer
// because 0 is a valid net mode and could not signal "not found"; null does that. The pointer
// refers to the static table and stays valid.
template <size_t N>
const int32_t* Lookup(const int32_t (&pairs)[N][2], int32_t value, int from)
{
    for (const auto& pair : pairs)
        if (pair[from] == value)
            return &pair[1 - from];
    return nullptr;
}

}  // namespace

void KorCfgPrConnectionDataStorage::CopyFrom(VkCfgDataStorage* source)
{
    *this = *static_cast<KorCfgPrConnectionDataStorage*>(source);
}

KorCfgPrConnection::KorCfgPrConnection(VkCfgComp* owner)
    : VkCfgDataMgr(kKorPrConnectionDataId, "KorCfgPrConnection", owner)
{
}

uint16_t KorCfgPrConnection::Id()
{
    return kKorPrConnectionPageId;
}

XCfgPage* KorCfgPrConnection::MakeDialog(int parent)
{
    return MakePage("KorCfPrConDlg", parent, this, CfgManagerOf(GetOwner()));
}

VkCfgDataStorage* KorCfgPrConnection::MakeCfgDataStorage()
{
    // The starting values are the member initialisers in the header.
    return new KorCfgPrConnectionDataStorage;
}

KorPrConnection::KorPrConnection(XCfgManager* manager) : VkCfgComp(manager)
{
    m_name = "KorPrConnection";
}

KorCfgPrConnectionDataStorage& KorPrConnection::Storage()
{
    return StorageOf<KorCfgPrConnectionDataStorage>(*this);
}

void KorPrConnection::Import(const std::string& file)
{
    KorCfgPrConnectionDataStorage& s = Storage();
    const KeyReader keys(file, kKorPrConnectionSection);
    s.Frequency = keys.Word("Frequency", 1, Whole(1, 2));
    // The range lets 2 through although kNetModeTypes has no pair for it; such a mode is printed
    // as a bare number.
    s.NetMode = keys.Word("NetMode", 3, Whole(0, 3));
    s.NominalVoltage = keys.Double("NominalVoltage", 230, kVoltage);
    // Any text other than "No" switches the transformer on, and the comparison is case-sensitive.
    s.ConvU = keys.Text("ConvU", "No") == "No" ? 0 : 1;
    s.ConvVoltagePrimary = keys.Double("ConvVoltagePrimary", 1000, kPrimaryVoltage);
    s.ConvVoltageSecondary = keys.Double("ConvVoltageSecondary", 100, kVoltage);
    s.ConvI = keys.Text("ConvI", "No") == "No" ? 0 : 1;
    s.ConvCurrentPrimary = keys.Double("ConvCurrentPrimary", 1000, kPrimaryCurrent);
    s.ConvCurrentSecondary = keys.Double("ConvCurrentSecondary", 1, kSecondaryCurrent);
    VkCfgComp::Import(file);
}

// Writes every value, including the ratio of a transformer that is switched off, so the numbers
// are still there when it is switched on again. On a write error it returns 0 before the base
// class export.
int KorPrConnection::Export(const std::string& file)
{
    const KorCfgPrConnectionDataStorage& s = Storage();
    KeyWriter keys(file, kKorPrConnectionSection);
    keys.Put("Frequency", static_cast<uint16_t>(s.Frequency))
        .Put("NetMode", static_cast<uint16_t>(s.NetMode))
        .Put("NominalVoltage", s.NominalVoltage)
        .Put("ConvU", std::string(s.ConvU == 1 ? "Yes" : "No"))
        .Put("ConvVoltagePrimary", s.ConvVoltagePrimary)
        .Put("ConvVoltageSecondary", s.ConvVoltageSecondary)
        .Put("ConvI", std::string(s.ConvI == 1 ? "Yes" : "No"))
        .Put("ConvCurrentPrimary", s.ConvCurrentPrimary)
        .Put("ConvCurrentSecondary", s.ConvCurrentSecondary);
    if (!keys.Ok())
        return 0;
    return VkCfgComp::Export(file);
}

VkCfgDataMgr* KorPrConnection::MakeCfgData()
{
    return new KorCfgPrConnection(this);
}

// Writes either the transformer ratio or the nominal voltage, never both, depending on ConvU; the
// current ratio appears only with ConvI. ReadASCIIParams expects the same split.
void KorPrConnection::MakeASCIIParams(const std::string& file)
{
    const KorCfgPrConnectionDataStorage& s = Storage();
    KeyWriter keys(file, kKorPrConnectionTextSection);
    // A code the device does not know is not sent at all.
    if (const int32_t* type = Lookup(kNetModeTypes, s.NetMode, 0))
        keys.Put("Type", static_cast<uint16_t>(*type));
    // Code 1 is written as 50 and code 2 as 60; for other codes the key is left out.
    if (const int32_t* hertz = Lookup(kFrequencyHertz, s.Frequency, 0))
        keys.Put("Frequency", static_cast<uint16_t>(*hertz));
    keys.Put("WithConvU", static_cast<uint16_t>(s.ConvU));
    if (s.ConvU)
        keys.Put("ConvUPrim", NumText(s.ConvVoltagePrimary))
            .Put("ConvUSec", NumText(s.ConvVoltageSecondary));
    else
        keys.Put("NomVolt", s.NominalVoltage);
    keys.Put("WithConvI", static_cast<uint16_t>(s.ConvI));
    if (s.ConvI)
        keys.Put("ConvIPrim", NumText(s.ConvCurrentPrimary))
            .Put("ConvISec", NumText(s.ConvCurrentSecondary));
}

// Reads what MakeASCIIParams writes and translates the numbers back to codes. Values belonging to
// the branch not taken keep their stored contents.
void KorPrConnection::ReadASCIIParams(const std::string& file)
{
    KorCfgPrConnectionDataStorage& s = Storage();
    const KeyReader keys(file, kKorPrConnectionTextSection);
    // Type 2 sets net mode 1; a number missing from the table, such as 7, leaves the former mode
    // in place.
    if (const int32_t* mode = Lookup(kNetModeTypes, keys.Word("Type", 1, kWord), 1))
        s.NetMode = *mode;
    if (const int32_t* code = Lookup(kFrequencyHertz, keys.Word("Frequency", 50, kWord), 1))
        s.Frequency = *code;
    s.ConvU = keys.Word("WithConvU", 0, kFlag);
    // The flag has to be read first, since it decides which voltage keys are looked at.
    if (s.ConvU) {
        s.ConvVoltagePrimary = keys.Double("ConvUPrim", 1000, kPrimaryVoltage);
        s.ConvVoltageSecondary = keys.Double("ConvUSec", 100, kVoltage);
    } else {
        s.NominalVoltage = keys.Double("NomVolt", 230, kVoltage);
    }
    s.ConvI = keys.Word("WithConvI", 0, kFlag);
    if (s.ConvI) {
        s.ConvCurrentPrimary = keys.Double("ConvIPrim", 1000, kPrimaryCurrent);
        s.ConvCurrentSecondary = keys.Double("ConvISec", 1, kSecondaryCurrent);
    }
}

// Prints only the values in effect: the ratio when a transformer is used, otherwise the nominal
// voltage.
void KorPrConnection::GetPrintLines(LinePrinter* printer)
{
    const KorCfgPrConnectionDataStorage& s = Storage();
    PrintLine(printer, LoadResString(kStrPrintNetwork));
    std::string netMode;
    switch (s.NetMode) {
        case 0: netMode = LoadResString(kStrNetModeSinglePhase); break;
        case 1: netMode = LoadResString(kStrNetModeThreeWire); break;
        case 3: netMode = LoadResString(kStrNetModeFourWire); break;
        // A mode without a name is shown as its number, so the printout still reveals what is
        // stored.
        default: netMode = std::to_string(s.NetMode); break;
    }
    PrintLine(printer, LoadResString(kStrPrintNetMode) + netMode);
    const int32_t* hertz = Lookup(kFrequencyHertz, s.Frequency, 0);
    // The unit is added only to a translated frequency; an unknown code is printed bare so that it
    // is not mistaken for hertz.
    PrintLine(printer, LoadResString(kStrPrintNetFrequency) +
                           (hertz ? std::to_string(*hertz) + " Hz" : std::to_string(s.Frequency)));
    const std::string yes = LoadResString(kStrYes);
    const std::string no = LoadResString(kStrNo);
    PrintLine(printer, LoadResString(kStrPrintVoltageTransformer) + (s.ConvU ? yes : no));
    if (s.ConvU) {
        // Both voltages are stored in volts and printed in kV: 10000 becomes 10 and a secondary of
        // 100 becomes 0.1.
        PrintLine(printer, LoadResString(kStrPrintPrimaryVoltage) +
                               NumText(s.ConvVoltagePrimary / 1000) + " kV");
        PrintLine(printer, LoadResString(kStrPrintSecondaryVoltage) +
                               NumText(s.ConvVoltageSecondary / 1000) + " kV");
    } else {
        PrintLine(printer,
                  LoadResString(kStrPrintNominalVoltage) + NumText(s.NominalVoltage) + " V");
    }
    PrintLine(printer, LoadResString(kStrPrintCurrentTransformer) + (s.ConvI ? yes : no));
    if (s.ConvI) {
        // Only the primary current is scaled, 1000 A being printed as 1 kA; the secondary stays in
        // amperes.
        PrintLine(printer, LoadResString(kStrPrintPrimaryCurrent) +
                               NumText(s.ConvCurrentPrimary / 1000) + " kA");
        PrintLine(printer, LoadResString(kStrPrintSecondaryCurrent) +
                               NumText(s.ConvCurrentSecondary) + " A");
    }
}

// The getters read the storage at each call and keep no copy, so they reflect the latest import or
// edit.
int32_t KorPrConnection::GetFrequency()
{
    return Storage().Frequency;
}
int32_t KorPrConnection::GetNetMode()
{
    return Storage().NetMode;
}
int32_t KorPrConnection::GetConvU()
{
    return Storage().ConvU;
}
int32_t KorPrConnection::GetConvI()
{
    return Storage().ConvI;
}
double KorPrConnection::GetNominalVoltage()
{
    return Storage().NominalVoltage;
}
double KorPrConnection::GetConvVoltagePrimary()
{
    return Storage().ConvVoltagePrimary;
}
double KorPrConnection::GetConvVoltageSecondary()
{
    return Storage().ConvVoltageSecondary;
}
double KorPrConnection::GetConvCurrentPrimary()
{
    return Storage().ConvCurrentPrimary;
}
double KorPrConnection::GetConvCurrentSecondary()
{
    return Storage().ConvCurrentSecondary;
}
