/*
 * Edits the continuous recording of one measured quantity, whose type number decides what the page
 * looks like. Up to four rows hold a recording mode each, for phases, a sum or the two symmetry
 * values; RowsShown picks them from type and net mode, and ShowRows applies this and writes the
 * captions. Clicks go straight into the members, so the exchange writes the radios and check boxes
 * on loading and never reads them back. As the time base list needs the network frequency,
 * OnInitDialog exchanges the data again after filling it.
 */
#include "Lib/ui/pages/KorContinuousRecordingDlg.h"

#include "Lib/components/ComponentStrings.h"
#include "Lib/components/KorContinuousRecording.h"
#include "Lib/components/Network.h"
#include "Lib/components/TimeBase.h"
#include "VASKO32/ui/dialog/DDX.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

using namespace korqdev;

namespace {

constexpr int kKorContinuousRecordingDlgTemplate = 3026;
constexpr uint32_t kKorContinuousRecordingDlgHelpId = 0x20BD2;
constexpr int kTimeLabelId = 11022;
constexpr int kTimeBaseId = 11034;
constexpr int kNoteId = 11056;
constexpr int kNoneId = 11166, kEvenId = 11167, kOddId = 11140, kAllId = 11165;
// Position r means the same row in this array and the two below. The ids are not in sequence, so
// go through the arrays and do not calculate an id.
constexpr int kGroupIds[] = {11079, 11080, 11086, 11081};
constexpr int kLabelIds[] = {11023, 11024, 11025, 11026};
// "Nein", "Ja", "Ja, mit MIN/MAX" of rows 1 to 4.
constexpr int kRadioIds[4][3] = {{11036, 11038, 11041}, {11037, 11039, 11042}, {11040, 11043, 11044},
                                 {11045, 11046, 11047}};

bool IsHarmonic(int type)
{
    return type == 12 || type == 13;
}

// These types have no time base to choose and no MIN/MAX mode on the page.
bool IsFlicker(int type)
{
    return type == 10 || type == 11;
}

// The caption string of the rows; 0 for a type without phase rows.
uint32_t CaptionOf(int type)
{
    // Types 4 and 9 are shown too but give 0 here, since ShowRows captions them itself.
    switch (type) {
        case 1: return kStrVoltage;
        case 3: return kStrCurrent;
        case 5: return kStrActivePower;
        case 6: return kStrReactivePower;
        case 7: return kStrApparentPower;
        case 8: return kStrPowerFactor;
        case 10: return kStrFlickerShort;
        case 11: return kStrFlickerLong;
        case 12: return kStrPageHarmonicVoltage;
        case 13: return kStrPageHarmonicCurrent;
        case 14: return kStrPageThd;
        default: return 0;
    }
}

// The first of the three phase suffixes.
uint32_t SuffixesOf(int type, int netMode)
{
    // These types follow the voltage connection: net mode 1 names the pairs of lines, other modes
    // a line against N. The remaining types are named by the line alone.
    const bool lineToLine = type == 1 || type == 10 || type == 11 || type == 12 || type == 14;
    if (!lineToLine) return kStrSuffixL1;
    return netMode == 1 ? kStrSuffixL1L2 : kStrSuffixL1N;
}

}  // namespace

KorContinuousRecordingDlg::KorContinuousRecordingDlg(int parent, VkCfgDataMgr* data, XCfgManager* manager)
    : KorPage(kKorContinuousRecordingDlgTemplate, parent, data, manager)
{
}

// Rows 0 to 2 are normally the phases and row 3 the sum. Type 5 shows row 0 in net mode 0, just
// the sum in mode 1 and all four rows in mode 3. An unknown type shows none.
std::array<bool, 4> KorContinuousRecordingDlg::RowsShown(int type, int netMode)
{
    const bool single = netMode == 0, threeWire = netMode == 1;
    switch (type) {
        case 1: case 10: case 11: case 12: case 14:
            return single ? std::array{true, false, false, false} : std::array{true, true, true, false};
        case 3: case 13:
            if (single) return {true, false, false, false};
            // In a three-wire net the middle phase is left out, so the rows shown are 0 and 2.
            return threeWire ? std::array{true, false, true, false} : std::array{true, true, true, false};
        case 4: return {true, false, false, false};
        case 5: case 6: case 7: case 8:
            if (single) return {true, false, false, false};
            return threeWire ? std::array{false, false, false, true} : std::array{true, true, true, true};
        // Here rows 0 and 1 stand for voltage and current, and they exist in net mode 3 only.
        case 9: return netMode == 3 ? std::array{true, true, false, false} : std::array{false, false, false, false};
        default: return {false, false, false, false};
    }
}

bool KorContinuousRecordingDlg::CreateControls()
{
    AddStatic(kTimeLabelId, "Mittelungszeit", 0, 0);
    AddCombo(kTimeBaseId, 0, 1, 2);
    for (int r = 0; r < 4; ++r) {
        QGridLayout* inner = nullptr;
        AddGroup(kGroupIds[r], "", 1 + r, 0, 1, 4, inner);
        AddStatic(kLabelIds[r], "Messung aktiv:", 0, 0, 1, inner);
        QButtonGroup* row = AddRadios({{kRadioIds[r][0], "Nein"}, {kRadioIds[r][1], "Ja"}, {kRadioIds[r][2], "Ja, mit MIN/MAX"}},
                                      0, 1, inner);
        // The row number is captured by value, as the loop variable is gone when a click arrives.
        connect(row, &QButtonGroup::idClicked, this, [this, r](int mode) { m_mode[r] = mode; });
    }
    QGridLayout* harmonics = nullptr;
    AddHarmonicChecks(5, 0, 4, harmonics);
    for (int index = 0; index < 40; ++index) {
        // A click on one box reads all 40 back. setChecked does not emit clicked, so neither
        // loading nor SetHarmonics ends up here.
        connect(Item<QCheckBox>(HarmonicCheckId(index)), &QCheckBox::clicked, this, [this] {
            for (int k = 0; k < 40; ++k) m_harmonics[k] = Item<QCheckBox>(HarmonicCheckId(k))->isChecked() ? 1 : 0;
        });
    }
    const std::pair<int, const char*> buttons[] = {{kNoneId, "keine"}, {kEvenId, "geraden"}, {kOddId, "ungerade"}, {kAllId, "alle"}};
    for (int b = 0; b < 4; ++b) {
        QPushButton* button = AddPush(buttons[b].first, buttons[b].second, 5, b * 2, harmonics);
        // The id is copied into the lambda for the same reason as the row number above. The inner
        // lambdas capture nothing, which lets them convert to the function pointer SetHarmonics
        // takes.
        connect(button, &QPushButton::clicked, this, [this, id = buttons[b].first] {
            switch (id) {
                case kNoneId: SetHarmonics([](int) { return 0; }); break;
                case kEvenId: SetHarmonics([](int order) { return order % 2 == 0 ? 1 : 0; }); break;
                case kOddId: SetHarmonics([](int order) { return order % 2; }); break;
                default: SetHarmonics([](int) { return 1; }); break;
            }
        });
    }
    AddStatic(kNoteId, UiText("Messung von Symmetrie ist im Einphasennetz und Dreileiternetz nicht m\xF6glich."), 6, 0, 4);
    FitSize();
    return true;
}

void KorContinuousRecordingDlg::DoDataExchange(CDataExchange* dx)
{
    KorPage::DoDataExchange(dx);
    auto& storage = StorageOf<KorCfgContinuousRecordingDataStorage>();
    if (!dx->m_bSaveAndValidate) {
        // The component must be a KorContinuousRecording; the cast does not check it. Type,
        // frequency and net mode are read on loading and are not written back.
        m_type = static_cast<KorContinuousRecording*>(Component())->GetType();
        const KorCfgPrConnectionDataStorage network = NetworkOf(Component());
        m_frequency = network.Frequency;
        m_netMode = network.NetMode;
        m_timebase = static_cast<uint32_t>(storage.Timebase);
        for (int r = 0; r < 4; ++r) m_mode[r] = storage.RecordingMode[r];
        for (int k = 0; k < 40; ++k) m_harmonics[k] = storage.Harmonics[k];
    }
    ExchangeCode(dx, kTimeBaseId, m_timebase);
    if (!dx->m_bSaveAndValidate) {
        // The radios and check boxes tell the members at once.
        for (int r = 0; r < 4; ++r) DDX_Radio(dx, kRadioIds[r][0], m_mode[r]);
        // For other types the check boxes are hidden and stay unset, while the members still carry
        // the stored values through to saving.
        if (IsHarmonic(m_type)) {
            for (int k = 0; k < 40; ++k) DDX_Check(dx, HarmonicCheckId(k), m_harmonics[k]);
        }
        return;
    }
    // With flicker types the combo is hidden, so the stored time base is left untouched.
    if (!IsFlicker(m_type)) storage.Timebase = static_cast<int32_t>(m_timebase);
    // Hidden rows are written as well, with the modes they were loaded with.
    for (int r = 0; r < 4; ++r) storage.RecordingMode[r] = m_mode[r];
    for (int k = 0; k < 40; ++k) storage.Harmonics[k] = m_harmonics[k];
}

int KorContinuousRecordingDlg::OnInitDialog()
{
    KorPage::OnInitDialog();
    SetHostHelpId(kKorContinuousRecordingDlgHelpId);
    auto* combo = Item<QComboBox>(kTimeBaseId);
    combo->clear();
    // The frequency must be loaded by now, as it selects the table.
    for (const TimeBaseRow& row : TimeBaseTable(m_frequency)) {
        if (row.offer[kOfferContinuous] == 1)
            combo->addItem(UiText(row.text), QVariant::fromValue(static_cast<uint32_t>(row.code)));
    }
    ShowOrHide(Item<QWidget>(kHarmonicGroupId), IsHarmonic(m_type));
    ShowRows();
    // Repeats the loading exchange, because the time base could not be selected while the combo
    // was empty.
    UpdateData(false);
    return 1;
}

// The order of the steps counts: rows first, then the note and captions, and the flicker types'
// extra hiding at the end.
void KorContinuousRecordingDlg::ShowRows()
{
    ShowOrHide(Item<QWidget>(kNoteId), false);
    const std::array<bool, 4> shown = RowsShown(m_type, m_netMode);
    for (int r = 0; r < 4; ++r) {
        for (int id : {kGroupIds[r], kLabelIds[r], kRadioIds[r][0], kRadioIds[r][1], kRadioIds[r][2]})
            ShowOrHide(Item<QWidget>(id), shown[r]);
    }
    // Type 9 without rows would leave the page bare, so the note gives the reason.
    if (m_type == 9 && !shown[0]) ShowOrHide(Item<QWidget>(kNoteId), true);

    auto caption = [this](int r, const QString& text) { Item<QGroupBox>(kGroupIds[r])->setTitle(text); };
    if (m_type == 4) {
        caption(0, UiText(kStrFrequency));
    } else if (m_type == 9) {
        caption(0, UiText(kStrPageSymmetryVoltage));
        caption(1, UiText(kStrPageSymmetryCurrent));
    } else if (const uint32_t name = CaptionOf(m_type)) {
        const uint32_t suffixes = SuffixesOf(m_type, m_netMode);
        // The ids of the three suffix strings must follow one another, as r is added to the first.
        // Hidden rows get a caption too, which does no harm.
        for (int r = 0; r < 3; ++r) caption(r, UiText(name) + UiText(suffixes + r));
        if (m_type >= 5 && m_type <= 8) caption(3, UiText(name) + UiText(kStrSumSuffix));
    }
    // Has to follow the loop over the rows, which would otherwise show the MIN/MAX buttons again.
    if (IsFlicker(m_type)) {
        for (int id : {kTimeBaseId, kTimeLabelId, kRadioIds[0][2], kRadioIds[1][2], kRadioIds[2][2]})
            ShowOrHide(Item<QWidget>(id), false);
    }
}

// Position k stands for harmonic k + 1, so the 40 boxes cover orders 1 to 40. For the even choice
// position 1, order 2, is the first one set. The members are written here directly because
// setChecked does not trigger the click handler.
void KorContinuousRecordingDlg::SetHarmonics(int (*selected)(int order))
{
    for (int k = 0; k < 40; ++k) {
        m_harmonics[k] = selected(k + 1);
        Item<QCheckBox>(HarmonicCheckId(k))->setChecked(m_harmonics[k] != 0);
    }
}
