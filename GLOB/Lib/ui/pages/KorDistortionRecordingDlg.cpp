/*
 * Edits a disturbance recording: which positions or harmonic orders are monitored, and with which
 * thresholds. A loading exchange copies the component's storage, its network settings and, for
 * harmonic types, a child's storage into members; the type and net mode then decide which rows
 * appear. Clicking a box updates the members at once and may open the thresholds editor, whose
 * refusal switches the box off again. A saving exchange writes the members back, taking the
 * averaging time from its list but not re-reading the check boxes.
 */
#include "Lib/ui/pages/KorDistortionRecordingDlg.h"

#include "Lib/components/ComponentStrings.h"
#include "Lib/components/ComponentSupport.h"
#include "Lib/components/DistHarmonic.h"
#include "Lib/components/KorDistortionRecording.h"
#include "Lib/components/Network.h"
#include "Lib/components/Thresholds.h"
#include "Lib/components/TimeBase.h"
#include "Lib/dialogs/ThresholdsProcedure.h"
#include "Lib/entry/Resources.h"
#include "Lib/ui/thresholds/ThresholdsDialog.h"
#include "PLATFORM/ui/text/Cp1252.h"
#include "VASKO32/ui/dialog/DDX.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

using namespace korqdev;

namespace {

constexpr int kKorDistortionRecordingDlgTemplate = 3030;
constexpr int kKorDistortionRecordingDlgNoteId = 11056;
constexpr int kKorDistortionRecordingDlgTimeBaseId = 11022;
// Check box and label of the positions L1, L2, L3, sum.
constexpr int kCheckIds[] = {11057, 11058, 11059, 11060};
constexpr int kKorDistortionRecordingDlgLabelIds[] = {11079, 11080, 11086, 11081};

// Type 23 has no name here because ShowRows labels its two rows separately. The result 0 means no
// name and leaves the labels untouched.
uint32_t NameOf(int type)
{
    switch (type) {
        case 16: return kStrVoltage;
        case 17: return kStrCurrent;
        case 18: return kStrFrequency;
        case 19: return kStrActivePower;
        case 20: return kStrReactivePower;
        case 21: return kStrApparentPower;
        case 22: return kStrPowerFactor;
        case 24: return kStrPageHarmonicVoltage;
        case 25: return kStrPageHarmonicCurrent;
        case 26: return kStrPageThd;
        default: return 0;
    }
}

// Returns the first of three consecutive string ids; ShowRows adds the row index 0 to 2 to it.
// Types 16, 24 and 26 get a suffix that depends on the net mode, the others a fixed one.
uint32_t DistortionSuffixesOf(int type, int netMode)
{
    if (type != 16 && type != 24 && type != 26) return kStrSuffixL1;
    return netMode == 1 ? kStrSuffixL1L2 : kStrSuffixL1N;
}

}  // namespace

KorDistortionRecordingDlg::KorDistortionRecordingDlg(int parent, VkCfgDataMgr* data, XCfgManager* manager)
    : KorPage(kKorDistortionRecordingDlgTemplate, parent, data, manager)
{
}

// Works from the arguments alone, so it can be called without a page. For example, type 17 in net
// mode 1 gives rows 0 and 2, while type 19 in the same mode gives just row 3.
std::array<bool, 4> KorDistortionRecordingDlg::RowsShown(int type, int netMode)
{
    constexpr std::array<bool, 4> kPhase{true, false, false, false};
    constexpr std::array<bool, 4> kPhases{true, true, true, false};
    if (type < 16 || type > 26) return {false, false, false, false};
    // Net mode 0 is settled before the switch, so the cases below need not handle it. Type 23 is
    // let through because its case yields no rows in any mode but 3.
    if (netMode == 0 && type != 23) return kPhase;
    switch (type) {
        case 16: case 24: case 26: return kPhases;
        case 17: case 25: return netMode == 1 ? std::array{true, false, true, false} : kPhases;
        case 18: return kPhase;
        case 19: case 20: case 21: case 22:
            return netMode == 1 ? std::array{false, false, false, true} : std::array{true, true, true, true};
        case 23: return netMode == 3 ? std::array{true, true, false, false} : std::array{false, false, false, false};
        default: return {false, false, false, false};
    }
}

bool KorDistortionRecordingDlg::CreateControls()
{
    AddStatic(-1, UiText(kStrAveragingTime), 0, 0);
    AddCombo(kKorDistortionRecordingDlgTimeBaseId, 0, 1);
    for (int p = 0; p < 4; ++p) {
        AddStatic(kKorDistortionRecordingDlgLabelIds[p], "", 1 + p, 0);
        QCheckBox* check = AddCheck(kCheckIds[p], "Messung aktiv", 1 + p, 1);
        // The clicked signal is not sent by setChecked, so loading the boxes or correcting one in
        // OnRow does not open the editor.
        connect(check, &QCheckBox::clicked, this, [this, p] { OnRow(p); });
    }
    AddStatic(kKorDistortionRecordingDlgNoteId, UiText("Messung von Symmetrie ist im Einphasennetz und Dreileiternetz nicht m\xF6glich."), 5, 0, 2);
    QGridLayout* harmonics = nullptr;
    AddHarmonicChecks(6, 0, 2, harmonics);
    for (int k = 0; k < 40; ++k)
        connect(Item<QCheckBox>(HarmonicCheckId(k)), &QCheckBox::clicked, this, [this, k] { OnHarmonic(k); });
    FitSize();
    return true;
}

void KorDistortionRecordingDlg::DoDataExchange(CDataExchange* dx)
{
    KorPage::DoDataExchange(dx);
    auto* component = static_cast<KorDistortionRecording*>(Component());
    auto& storage = StorageOf<KorCfgDistortionRecordingDataStorage>();
    // The child may be absent, so each access to its storage is guarded together with the type
    // test.
    DistHarmonic* child = component->Harmonics();
    if (!dx->m_bSaveAndValidate) {
        std::string unit;
        component->GetRange(unit, m_rangeMin, m_rangeMax);
        m_type = component->GetType();
        const KorCfgPrConnectionDataStorage network = NetworkOf(component);
        m_netMode = network.NetMode;
        m_frequency = network.Frequency;
        m_timebase = storage.Timebase;
        m_recording = storage.RecordingMode;
        m_trigger = storage.TriggerValue;
        m_unitFactor = storage.UnitFactor;
        // The type has to be loaded before this test, since IsHarmonicType reads m_type. For other
        // types the harmonic arrays keep their zeros and are not saved.
        if (IsHarmonicType() && child) {
            m_harmonicSelection = child->Storage().HarmonicSelection;
            m_harmonicValue = child->Storage().HarmonicValue;
            m_harmonicUnitFactor = child->Storage().HarmonicUnitFactor;
        }
    }
    // Runs in both directions and must stand between the two halves: after the members are loaded,
    // and before m_timebase is stored. A stored code missing from the list is kept.
    ExchangeCode(dx, kKorDistortionRecordingDlgTimeBaseId, m_timebase);
    if (!dx->m_bSaveAndValidate) {
        // The check boxes tell the members when clicked.
        for (int p = 0; p < 4; ++p) DDX_Check(dx, kCheckIds[p], m_recording[p]);
        for (int k = 0; k < 40; ++k) DDX_Check(dx, HarmonicCheckId(k), m_harmonicSelection[k]);
        return;
    }
    storage.Timebase = m_timebase;
    storage.RecordingMode = m_recording;
    storage.TriggerValue = m_trigger;
    storage.UnitFactor = m_unitFactor;
    if (IsHarmonicType() && child) {
        child->Storage().HarmonicSelection = m_harmonicSelection;
        child->Storage().HarmonicValue = m_harmonicValue;
        child->Storage().HarmonicUnitFactor = m_harmonicUnitFactor;
    }
}

int KorDistortionRecordingDlg::OnInitDialog()
{
    // The lines below rely on this call having loaded m_type and m_frequency, which decide the
    // help context and the time bases on offer.
    KorPage::OnInitDialog();
    SetHostHelpId(IsHarmonicType() ? 0x20BD8 : 0x20BD6);
    auto* combo = Item<QComboBox>(kKorDistortionRecordingDlgTimeBaseId);
    combo->clear();
    const int offer = m_type == 16 || m_type == 17 ? kOfferEventFirst : kOfferEventSecond;
    for (const TimeBaseRow& row : TimeBaseTable(m_frequency)) {
        if (row.offer[offer] == 1)
            combo->addItem(UiText(row.text), QVariant::fromValue(static_cast<uint32_t>(row.code)));
    }
    ShowRows();
    // Loads again so that the stored time base is selected in the list just filled; the first pass
    // found the list empty.
    UpdateData(false);
    return 1;
}

// Sets the label texts first and the visibility afterwards from RowsShown. Labels may therefore be
// written for rows that stay hidden, such as the second phase of a current in net mode 1.
void KorDistortionRecordingDlg::ShowRows()
{
    ShowOrHide(Item<QWidget>(kKorDistortionRecordingDlgNoteId), false);
    auto label = [this](int p, const QString& text) { Item<QLabel>(kKorDistortionRecordingDlgLabelIds[p])->setText(text); };
    if (m_type == 23) {
        label(0, UiText(kStrPageSymmetryVoltage));
        label(1, UiText(kStrPageSymmetryCurrent));
    } else if (m_type == 18) {
        label(0, UiText(kStrFrequency));
    } else if (const uint32_t name = NameOf(m_type)) {
        const uint32_t suffixes = DistortionSuffixesOf(m_type, m_netMode);
        for (int p = 0; p < 3; ++p) label(p, UiText(name) + UiText(suffixes + p));
        if (m_type >= 19 && m_type <= 22) label(3, UiText(name) + UiText(kStrSumSuffix));
    }
    const std::array<bool, 4> shown = RowsShown(m_type, m_netMode);
    for (int p = 0; p < 4; ++p) {
        ShowOrHide(Item<QWidget>(kCheckIds[p]), shown[p]);
        ShowOrHide(Item<QWidget>(kKorDistortionRecordingDlgLabelIds[p]), shown[p]);
    }
    // Type 23 outside net mode 3 has no visible row, so the note takes their place.
    if (m_type == 23 && m_netMode != 3) ShowOrHide(Item<QWidget>(kKorDistortionRecordingDlgNoteId), true);
    ShowOrHide(Item<QWidget>(kHarmonicGroupId), IsHarmonicType());
    EnableHarmonics();
}

void KorDistortionRecordingDlg::EnableHarmonics()
{
    if (!IsHarmonicType()) return;
    // The orders can be chosen once one of the first three positions is active. Row 3 is left out,
    // as harmonic types do not show it. Disabling the boxes keeps the selections made.
    const bool enabled = m_recording[0] == 1 || m_recording[1] == 1 || m_recording[2] == 1;
    for (int k = 0; k < 40; ++k) Item<QCheckBox>(HarmonicCheckId(k))->setEnabled(enabled);
}

// The member is set first because EditRowThresholds tests it and may reset it to 0. The box is
// then set from the member, so a cancelled editor leaves it unchecked.
void KorDistortionRecordingDlg::OnRow(int position)
{
    auto* check = Item<QCheckBox>(kCheckIds[position]);
    m_recording[position] = check->isChecked() ? 1 : 0;
    if (!IsHarmonicType()) EditRowThresholds(position);
    check->setChecked(m_recording[position] != 0);
    if (position < 3) EnableHarmonics();
}

void KorDistortionRecordingDlg::EditRowThresholds(int position)
{
    // Switching a position off keeps its thresholds and factors, so they are offered again when it
    // is switched on.
    if (m_recording[position] != 1) return;
    ThresholdsProcedure procedure;
    procedure.quantity = m_type;
    procedure.minimum = m_rangeMin;
    // The sum row covers three phases, so a phase maximum of 1000 allows 3000 there. Type 22 is a
    // ratio and keeps the plain limit.
    procedure.maximum = position == 3 && m_type != 22 ? m_rangeMax * 3 : m_rangeMax;
    procedure.location = plat::QStringToCp1252(Item<QLabel>(kKorDistortionRecordingDlgLabelIds[position])->text());
    procedure.showRows3To5 = m_type == 16 || m_type == 17 || m_type == 23 ? 1 : 0;
    for (int i = 0; i < ThresholdsProcedure::kRows; ++i) {
        // An old parameter file has no factors: its thresholds are in base units.
        procedure.factors[i] = UsableUnitFactor(m_unitFactor[position][i]);
        // Thresholds are stored in base units and edited in the chosen unit: a stored 400 with
        // factor 1000 is offered as 0.4.
        procedure.values[i] = NumText(m_trigger[position][i] / procedure.factors[i]);
    }
    if (EditThresholds(procedure) != 1) {
        // The editor worked on the local procedure, so a cancel loses no stored threshold; just
        // the position is switched off.
        m_recording[position] = 0;
        return;
    }
    for (int i = 0; i < ThresholdsProcedure::kRows; ++i) {
        m_unitFactor[position][i] = procedure.factors[i];
        // The editor may have changed the factor, so the value is converted with the factor
        // returned and both are stored together.
        m_trigger[position][i] = ThresholdsProcedure::BaseValue(procedure.values[i], procedure.factors[i]);
    }
}

// Follows the same pattern as OnRow for one order, but with two thresholds and without tripling
// the maximum. Unchecking skips the editor and keeps the values.
void KorDistortionRecordingDlg::OnHarmonic(int index)
{
    auto* check = Item<QCheckBox>(HarmonicCheckId(index));
    m_harmonicSelection[index] = check->isChecked() ? 1 : 0;
    if (m_harmonicSelection[index] == 1) {
        ThresholdsProcedure procedure;
        procedure.quantity = m_type;
        procedure.minimum = m_rangeMin;
        procedure.maximum = m_rangeMax;
        // Index 0 is the fundamental and has its own text. Index 4 gives "5. " followed by the
        // title of the group box.
        procedure.location = index == 0 ? LoadResString(kStrFundamental)
                                        : std::to_string(index + 1) + ". " +
                                              plat::QStringToCp1252(Item<QGroupBox>(kHarmonicGroupId)->title());
        for (int i = 0; i < 2; ++i) {
            procedure.factors[i] = UsableUnitFactor(m_harmonicUnitFactor[index][i]);
            procedure.values[i] = NumText(m_harmonicValue[index][i] / procedure.factors[i]);
        }
        if (EditThresholds(procedure) == 1) {
            for (int i = 0; i < 2; ++i) {
                m_harmonicUnitFactor[index][i] = procedure.factors[i];
                m_harmonicValue[index][i] = ThresholdsProcedure::BaseValue(procedure.values[i], procedure.factors[i]);
            }
        } else {
            m_harmonicSelection[index] = 0;
        }
    }
    check->setChecked(m_harmonicSelection[index] != 0);
}
