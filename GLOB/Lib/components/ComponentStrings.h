/*
 * Names the string ids from 18812 to 18990 used by the configuration components and declares the
 * function that returns their German texts keyed by id. The values rise down the list but have
 * gaps, and a few constants name only the first id of a run whose others are reached by adding an
 * index. Where an id goes to FormatRes, the loaded text is used as a printf format, so its
 * conversions must match the arguments passed in number, order and type.
 */
#pragma once

#include <cstdint>
#include <map>
#include <string>

// Ids of the strings of the configuration components.
namespace korqdev {

inline constexpr uint32_t kStrNetwork = 18812;       // "Netzparameter"
// The trailing blank is part of the text, so whatever is appended needs none of its own. In
// Windows-1252 the "ä" is the single byte E4, so the text is not valid UTF-8.
inline constexpr uint32_t kStrBinaryOutput = 18815;  // "Binärausgang "
// The three net kinds come in the same order again from kStrNetModeSinglePhase, as texts of their
// own: a change to one set does not reach the other.
inline constexpr uint32_t kStrSinglePhaseNet = 18816;
inline constexpr uint32_t kStrThreeWireNet = 18817;
inline constexpr uint32_t kStrFourWireNet = 18818;
inline constexpr uint32_t kStrCommon = 18819;      // "Sonstige Einstellungen"
inline constexpr uint32_t kStrBasics = 18820;      // "Grundeinstellungen"
inline constexpr uint32_t kStrContinuous = 18821;  // "kontinuierliche Messung"
inline constexpr uint32_t kStrEvent = 18822;       // "Messung bei Störung"
inline constexpr uint32_t kStrWork = 18823;        // "Arbeit"
// The ids of the quantities run without a gap from here to kStrThd at 18835; kStrFlickerLong
// stands apart at 18931.
inline constexpr uint32_t kStrVoltage = 18824;
inline constexpr uint32_t kStrCurrent = 18825;
inline constexpr uint32_t kStrFrequency = 18826;
inline constexpr uint32_t kStrActivePower = 18827;
inline constexpr uint32_t kStrReactivePower = 18828;
inline constexpr uint32_t kStrApparentPower = 18829;
inline constexpr uint32_t kStrPowerFactor = 18830;
inline constexpr uint32_t kStrSymmetry = 18831;
inline constexpr uint32_t kStrFlickerShort = 18832;
inline constexpr uint32_t kStrHarmonicVoltage = 18833;
inline constexpr uint32_t kStrHarmonicCurrent = 18834;
inline constexpr uint32_t kStrThd = 18835;
// Adding 6 to a quantity's id gives the page caption for harmonics and THD, as 18833 leads to
// 18839, but not in general: kStrFlickerShort, 18832, would lead to the caption for current
// symmetry. Symmetry has one quantity id and two captions.
inline constexpr uint32_t kStrPageSymmetryVoltage = 18837;  // page captions of the rows
inline constexpr uint32_t kStrPageSymmetryCurrent = 18838;
inline constexpr uint32_t kStrPageHarmonicVoltage = 18839;
inline constexpr uint32_t kStrPageHarmonicCurrent = 18840;
inline constexpr uint32_t kStrPageThd = 18841;
// The leading blank is part of the text, so it can be joined straight to a name.
inline constexpr uint32_t kStrSumSuffix = 18842;  // " Summe"
inline constexpr uint32_t kStrInvalidDate = 18855;
inline constexpr uint32_t kStrNetModeSinglePhase = 18859;
inline constexpr uint32_t kStrNetModeThreeWire = 18860;
inline constexpr uint32_t kStrNetModeFourWire = 18861;
// Yes comes before no, while off comes before on. Adding a flag of 0 or 1 to the first id of the
// pair therefore fits only kStrOff.
inline constexpr uint32_t kStrYes = 18862;
inline constexpr uint32_t kStrNo = 18863;
inline constexpr uint32_t kStrOff = 18864;
inline constexpr uint32_t kStrOn = 18865;
// The output texts lie in two runs, this one to 18871 and another from 18921 to 18923, so a single
// offset cannot reach them all.
inline constexpr uint32_t kStrOutputActive = 18866;
inline constexpr uint32_t kStrOutputActiveImport = 18867;
inline constexpr uint32_t kStrOutputActiveExport = 18868;
inline constexpr uint32_t kStrOutputPowerDirection = 18869;
inline constexpr uint32_t kStrOutputCosPhi = 18870;
inline constexpr uint32_t kStrOutputVoltageDip = 18871;
inline constexpr uint32_t kStrFlickerAst = 18872;
inline constexpr uint32_t kStrFlickerPst = 18873;
inline constexpr uint32_t kStrPowerClassic = 18874;
inline constexpr uint32_t kStrPowerModern = 18875;
inline constexpr uint32_t kStrRecordAtOnce = 18876;
inline constexpr uint32_t kStrRecordFrom = 18877;
inline constexpr uint32_t kStrRecordPeriod = 18878;
inline constexpr uint32_t kStrNoOverwrite = 18879;
inline constexpr uint32_t kStrOverwrite = 18880;
inline constexpr uint32_t kStrPrintNetwork = 18881;
inline constexpr uint32_t kStrPrintBinaryOutput = 18882;
inline constexpr uint32_t kStrPrintCommon = 18883;
inline constexpr uint32_t kStrPrintContinuous = 18884;
inline constexpr uint32_t kStrPrintEvent = 18885;
inline constexpr uint32_t kStrPrintNetMode = 18886;
inline constexpr uint32_t kStrPrintNetFrequency = 18887;
inline constexpr uint32_t kStrPrintVoltageTransformer = 18888;
inline constexpr uint32_t kStrPrintPrimaryVoltage = 18889;
// Two above the primary voltage, whereas the secondary current is one above the primary current;
// the two pairs cannot share an offset.
inline constexpr uint32_t kStrPrintSecondaryVoltage = 18891;
inline constexpr uint32_t kStrPrintNominalVoltage = 18892;
inline constexpr uint32_t kStrPrintCurrentTransformer = 18893;
inline constexpr uint32_t kStrPrintPrimaryCurrent = 18894;
inline constexpr uint32_t kStrPrintSecondaryCurrent = 18895;
inline constexpr uint32_t kStrPrintOutput = 18896;
inline constexpr uint32_t kStrPrintKwhPerPulse = 18897;
inline constexpr uint32_t kStrPrintThreshold = 18898;
inline constexpr uint32_t kStrPrintFlicker = 18899;
inline constexpr uint32_t kStrPrintPowerMethod = 18900;
inline constexpr uint32_t kStrPrintRecord = 18901;
inline constexpr uint32_t kStrPrintRecordStart = 18902;
inline constexpr uint32_t kStrPrintRecordStop = 18903;
inline constexpr uint32_t kStrPrintBaseTimeUI = 18904;
inline constexpr uint32_t kStrPrintBaseTime = 18905;
inline constexpr uint32_t kStrPrintStorageMode = 18906;
// Not next to kStrOff and kStrOn: the id after kStrOn is kStrOutputActive, so this one has to be
// chosen by name.
inline constexpr uint32_t kStrOnWithMinMax = 18907;
inline constexpr uint32_t kStrPrintAveragingTime = 18908;
inline constexpr uint32_t kStrPrintHarmonics = 18909;
inline constexpr uint32_t kStrPrintSymmetryVoltage = 18911;
inline constexpr uint32_t kStrPrintSymmetryCurrent = 18912;
inline constexpr uint32_t kStrPrintLimit = 18913;
inline constexpr uint32_t kStrPrintBaseTimeHead1 = 18916;
inline constexpr uint32_t kStrPrintBaseTimeHead2 = 18917;
inline constexpr uint32_t kStrHarmonicsOfVoltage = 18918;
inline constexpr uint32_t kStrHarmonicsOfCurrent = 18919;
inline constexpr uint32_t kStrOutputReactiveImport = 18921;
inline constexpr uint32_t kStrOutputReactiveExport = 18922;
inline constexpr uint32_t kStrOutputApparent = 18923;
inline constexpr uint32_t kStrPrintKvahPerPulse = 18924;
inline constexpr uint32_t kStrPrintKvarhPerPulse = 18925;
// Indexes 0 to 4 stay within the energy quantities; 5 would give kStrFlickerLong.
inline constexpr uint32_t kStrActiveEnergyImport = 18926;  // to 18930, the energy quantities
inline constexpr uint32_t kStrFlickerLong = 18931;
inline constexpr uint32_t kStrDevice = 18932;  // "KORVEN Q"
// Each of the three suffix groups takes an index from 0 to 2. An index of 3 on this one gives
// 18936, the first text of the next group. The leading blank separates the suffix from the name
// before it.
inline constexpr uint32_t kStrSuffixL1N = 18933;   // to 18935: " L1-N" ...
inline constexpr uint32_t kStrSuffixL1L2 = 18936;  // to 18938: " L1-L2" ...
inline constexpr uint32_t kStrSuffixL1 = 18939;    // to 18941: " L1" ...
inline constexpr uint32_t kStrFundamental = 18943;
inline constexpr uint32_t kStrAveragingTime = 18945;
inline constexpr uint32_t kStrRangeMessage = 18946;
// After a jump from 18946, the ids run without a gap from here to 18990.
inline constexpr uint32_t kStrDeviceConnection = 18979;  // "Geräteverbindung"
inline constexpr uint32_t kStrPrintDeviceConnection = 18980;
inline constexpr uint32_t kStrPrintPassword = 18981;
inline constexpr uint32_t kStrPrintMaxBlockSize = 18982;
inline constexpr uint32_t kStrPrintInterface = 18983;
inline constexpr uint32_t kStrPrintBaudrate = 18984;
inline constexpr uint32_t kStrPrintConnectionKind = 18985;
inline constexpr uint32_t kStrModem = 18986;
inline constexpr uint32_t kStrDirectCable = 18987;
inline constexpr uint32_t kStrPrintModemInit = 18988;
inline constexpr uint32_t kStrPrintAutoProfibus = 18989;
inline constexpr uint32_t kStrPrintAddress = 18990;

// The German texts of the ids above, in Windows-1252.
std::map<uint32_t, std::string> ComponentStrings();

}  // namespace korqdev
