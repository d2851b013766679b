/*
 * Edits the network parameters and converts between stored units and those shown, volts against
 * kilovolts for the transformer voltages. Each edit has an EditCheck, run when the focus leaves
 * it; only text that passes reaches a member, and the saving exchange reads the members and not
 * the edits. The limits of a transformer's two sides refer to each other's accepted text, so they
 * are evaluated at each check. Saving a changed frequency also alters the thresholds of the event
 * recording, a different component.
 */
#include "Lib/ui/pages/KorCfPrConDlg.h"

#include "Lib/components/ComponentStrings.h"
#include "Lib/components/ComponentSupport.h"
#include "Lib/components/KorDistortionRecording.h"
#include "Lib/components/KorPrConnection.h"
#include "Lib/components/TypedNumber.h"
#include "Lib/entry/Resources.h"
#include "PLATFORM/dialogs/MessageBox.h"
#include "PLATFORM/ui/text/Cp1252.h"
#include "VASKO32/ui/dialog/DDX.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>

using namespace korqdev;

namespace {

constexpr int kKorCfPrConDlgTemplate = 3022;
constexpr uint32_t kKorCfPrConDlgHelpId = 0x20BCE;
constexpr int kVoltageSecondaryId = 11008;
constexpr int kCurrentSecondaryId = 11044;
constexpr int kVoltagePrimaryId = 11040;
constexpr int kCurrentPrimaryId = 11045;
constexpr int kNominalId = 11007;
constexpr int kNetModeId = 11035;
constexpr int kFrequencyId = 11046;
constexpr int kCurrentRadioId = 11041;
constexpr int kVoltageRadioId = 11036;

// For comparing against limits, hence the check value as a float. Unparsable text gives 0.
float Parsed(const std::string& text)
{
    const auto typed = ParseTyped(text);
    return typed ? typed->check : 0;
}

// For storing, hence the parsed value in double and not the float used for the limits.
double Kept(const std::string& text)
{
    const auto typed = ParseTyped(text);
    return typed ? typed->value : 0;
}

// The event recording's frequency thresholds follow a new network frequency.
void SetFrequencyTriggers(VkCfgComp* component, int32_t frequencyCode)
{
    // The components are looked up by their names from the resources. If either is absent, or the
    // second is of another type, the thresholds stay as they are.
    VkCfgComp* event = component->GetRoot()->GetComp(LoadResString(kStrEvent));
    auto* frequency = event ? dynamic_cast<KorDistortionRecording*>(event->GetComp(LoadResString(kStrFrequency)))
                            : nullptr;
    if (!frequency) return;
    auto& triggers = frequency->Storage().TriggerValue[0];
    // Code 1 is 50 Hz and gives 50.5 and 49.5, half a hertz to each side; any other code gives
    // 60.5 and 59.5.
    triggers[0] = frequencyCode == 1 ? 50.5 : 60.5;
    triggers[1] = frequencyCode == 1 ? 49.5 : 59.5;
}

}  // namespace

// One edit's check: accepted when `accepts` holds for the value; else the
// message shows the bounds and the unit.
struct KorCfPrConDlg::EditCheck {
    int id;
    // The last accepted text: Check overwrites it on success and restores the edit from it on
    // refusal.
    std::string* member;
    // These are functions and not numbers because a limit can depend on another edit's text at the
    // time of the check.
    std::function<bool(float)> accepts;
    std::function<std::pair<double, double>()> bounds;
    const char* unit;
};

KorCfPrConDlg::KorCfPrConDlg(int parent, VkCfgDataMgr* data, XCfgManager* manager)
    : KorPage(kKorCfPrConDlgTemplate, parent, data, manager)
{
}

bool KorCfPrConDlg::CreateControls()
{
    AddStatic(-1, "Netzfrequenz", 0, 0);
    // The order of the buttons matters: their position, 0 or 1, is what the members hold. The
    // first id of a group stands for the whole group in ExchangeRadio.
    AddRadios({{kFrequencyId, "50 Hz"}, {11054, "60 Hz"}}, 0, 1);
    AddStatic(-1, "Netzart", 1, 0);
    AddCombo(kNetModeId, 1, 1, 2);
    AddRadios({{kVoltageRadioId, "ohne Wandler (L-N, 0-280 V)"}, {11038, "mit Wandler (L-L)"}}, 2, 0);
    QGridLayout* voltage = nullptr;
    AddGroup(11002, UiText("Spannungswandlerverh\xE4ltnis"), 3, 0, 1, 3, voltage);
    AddStatic(-1, UiText("prim\xE4r"), 0, 0, 1, voltage);
    AddEdit(kVoltagePrimaryId, 0, 1, voltage);
    AddStatic(-1, "kV", 0, 2, 1, voltage);
    AddStatic(-1, UiText("sekund\xE4r"), 1, 0, 1, voltage);
    AddEdit(kVoltageSecondaryId, 1, 1, voltage);
    AddStatic(-1, "kV", 1, 2, 1, voltage);
    AddStatic(-1, "Nennspannung", 4, 0);
    AddEdit(kNominalId, 4, 1);
    AddStatic(-1, "V", 4, 2);
    AddRadios({{kCurrentRadioId, "ohne Wandler (max. 6 A)"}, {11043, "mit Wandler"}}, 5, 0);
    QGridLayout* current = nullptr;
    AddGroup(11059, UiText("Stromwandlerverh\xE4ltnis"), 6, 0, 1, 3, current);
    AddStatic(-1, UiText("prim\xE4r"), 0, 0, 1, current);
    AddEdit(kCurrentPrimaryId, 0, 1, current);
    AddStatic(-1, "A", 0, 2, 1, current);
    AddStatic(-1, UiText("sekund\xE4r"), 1, 0, 1, current);
    AddEdit(kCurrentSecondaryId, 1, 1, current);
    AddStatic(-1, "A", 1, 2, 1, current);
    FitSize();
    return true;
}

void KorCfPrConDlg::DoDataExchange(CDataExchange* dx)
{
    KorPage::DoDataExchange(dx);
    auto& storage = StorageOf<KorCfgPrConnectionDataStorage>();
    if (!dx->m_bSaveAndValidate) {
        // The storage counts from 1 and the radios from 0: stored 2 is button 1, 60 Hz.
        m_frequency = storage.Frequency - 1;
        m_netMode = storage.NetMode;
        m_nominalText = NumText(storage.NominalVoltage);
        m_voltageTransformer = storage.ConvU != 0 ? 1 : 0;
        // Stored in volts and shown in kilovolts: 20000 becomes 20 here and is multiplied by 1000
        // again on saving.
        m_voltagePrimaryText = NumText(storage.ConvVoltagePrimary / 1000);
        m_voltageSecondaryText = NumText(storage.ConvVoltageSecondary / 1000);
        m_currentTransformer = storage.ConvI != 0 ? 1 : 0;
        m_currentPrimaryText = NumText(storage.ConvCurrentPrimary);
        m_currentSecondaryText = NumText(storage.ConvCurrentSecondary);
        // The edits are filled on loading only. A read on saving would bring unchecked text into
        // the members.
        for (auto [id, text] : {std::pair{kNominalId, &m_nominalText}, {kVoltagePrimaryId, &m_voltagePrimaryText},
                                {kVoltageSecondaryId, &m_voltageSecondaryText},
                                {kCurrentPrimaryId, &m_currentPrimaryText},
                                {kCurrentSecondaryId, &m_currentSecondaryText}})
            DDX_Text(dx, id, *text);
    }
    ExchangeRadio(dx, kFrequencyId, m_frequency);
    ExchangeRadio(dx, kCurrentRadioId, m_currentTransformer);
    ExchangeRadio(dx, kVoltageRadioId, m_voltageTransformer);
    if (!dx->m_bSaveAndValidate) return;

    // The edits' accepted texts are in the members already.
    if (storage.Frequency != m_frequency + 1) SetFrequencyTriggers(Component(), m_frequency + 1);
    // Must come after the comparison above, which needs the old frequency. With an unchanged
    // frequency the thresholds are left alone, so values set there by hand survive.
    storage.Frequency = m_frequency + 1;
    storage.NetMode = m_netMode;
    storage.NominalVoltage = Kept(m_nominalText);
    storage.ConvU = m_voltageTransformer != 0 ? 1 : 0;
    // Both sides are stored even when the radio says there is no transformer, so the numbers are
    // still there when it is switched on again.
    storage.ConvVoltagePrimary = Kept(m_voltagePrimaryText) * 1000;
    storage.ConvVoltageSecondary = Kept(m_voltageSecondaryText) * 1000;
    storage.ConvI = m_currentTransformer != 0 ? 1 : 0;
    storage.ConvCurrentPrimary = Kept(m_currentPrimaryText);
    storage.ConvCurrentSecondary = Kept(m_currentSecondaryText);
}

int KorCfPrConDlg::OnInitDialog()
{
    KorPage::OnInitDialog();
    SetHostHelpId(kKorCfPrConDlgHelpId);
    auto* combo = Item<QComboBox>(kNetModeId);
    // The codes are those of the storage and have a gap: 2 has no entry. Such a stored value
    // selects nothing, and m_netMode keeps it until the user picks an entry.
    FillCodes(combo, {{UiText(kStrSinglePhaseNet), 0}, {UiText(kStrThreeWireNet), 1}, {UiText(kStrFourWireNet), 3}});
    combo->setCurrentIndex(combo->findData(QVariant::fromValue(static_cast<uint32_t>(m_netMode))));
    connect(combo, &QComboBox::currentIndexChanged, this, [this, combo](int index) {
        if (index >= 0) m_netMode = static_cast<int>(combo->itemData(index).value<uint32_t>() & 0xFFFF);
    });
    EnableTransformerEdits();
    for (int id : {kVoltageRadioId, kCurrentRadioId}) {
        // idClicked reports clicks by the user and not checks set by the program, so the first
        // state needs the direct call above.
        connect(Item<QAbstractButton>(id)->group(), &QButtonGroup::idClicked, this, [this, id](int index) {
            (id == kVoltageRadioId ? m_voltageTransformer : m_currentTransformer) = index;
            EnableTransformerEdits();
        });
    }

    // A transformer edit is compared with the accepted text of its partner. With both voltages at
    // 0 the primary has to be entered first, because no secondary above 0 is below a primary of 0.
    // With 20 kV accepted as primary, a secondary of 0.1 kV passes, while 0.3 kV is 300 V and
    // exceeds the 280 V limit.
    const EditCheck checks[] = {
        {kNominalId, &m_nominalText, [](float v) { return v > 0 && v <= 280; },
         [] { return std::pair(0.0, 280.0); }, "V"},
        {kVoltagePrimaryId, &m_voltagePrimaryText,
         [this](float v) { return v > 0 && v > Parsed(m_voltageSecondaryText) && v <= 1000; },
         [this] { return std::pair(double(Parsed(m_voltageSecondaryText)), 1000.0); }, "kV"},
        {kVoltageSecondaryId, &m_voltageSecondaryText,
         [this](float v) { return v > 0 && v < Parsed(m_voltagePrimaryText) && v * 1000 <= 280; },
         [this] {
             // The message names whichever limit is tighter: 0.2 for a primary of 0.2 kV, 0.28 for
             // one of 20 kV.
             const float primary = Parsed(m_voltagePrimaryText);
             return std::pair(0.0, primary < 0.28f ? double(primary) : 0.28);
         },
         "kV"},
        {kCurrentPrimaryId, &m_currentPrimaryText,
         [this](float v) { return v > 0 && v >= Parsed(m_currentSecondaryText) && v <= 100000; },
         [this] { return std::pair(double(Parsed(m_currentSecondaryText)), 100000.0); }, "A"},
        {kCurrentSecondaryId, &m_currentSecondaryText,
         [this](float v) { return v > 0 && v < Parsed(m_currentPrimaryText) && v <= 6; },
         [this] {
             // A primary of 5 A gives 5 as the upper bound shown, one of 100 A gives 6.
             const float primary = Parsed(m_currentPrimaryText);
             return std::pair(0.0, primary < 6 ? double(primary) : 6.0);
         },
         "A"},
    };
    // The check is captured by value since the array ends with this function. Its own lambdas hold
    // the page pointer, which stays good as long as the page does.
    for (const EditCheck& check : checks) OnFocusOut(Item<QLineEdit>(check.id), [this, check] { Check(check); });
    return 1;
}

// An accepted number is kept as NumText writes it and not as typed; the edit itself is not
// rewritten. The bounds are computed only for the message, after a refusal.
void KorCfPrConDlg::Check(const EditCheck& check)
{
    auto* edit = Item<QLineEdit>(check.id);
    const auto typed = ParseTyped(plat::QStringToCp1252(edit->text()));
    if (typed && check.accepts(typed->check)) {
        *check.member = NumText(typed->value);
        return;
    }
    const auto [low, high] = check.bounds();
    AfxMessageBox(RangeMessage(low, high, check.unit), MB_ICONINFORMATION);
    Refuse(edit, *check.member);
}

// The nominal voltage can be entered only without a voltage transformer, the two transformer
// voltages only with one. The current side is independent of that.
void KorCfPrConDlg::EnableTransformerEdits()
{
    const bool voltage = m_voltageTransformer != 0;
    Item<QLineEdit>(kVoltagePrimaryId)->setEnabled(voltage);
    Item<QLineEdit>(kVoltageSecondaryId)->setEnabled(voltage);
    Item<QLineEdit>(kNominalId)->setEnabled(!voltage);
    const bool current = m_currentTransformer != 0;
    Item<QLineEdit>(kCurrentPrimaryId)->setEnabled(current);
    Item<QLineEdit>(kCurrentSecondaryId)->setEnabled(current);
}
