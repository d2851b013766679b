/*
 * Edits one binary output: its mode and the one number that goes with that mode. One edit serves
 * two separate values, a pulse value for modes 2 to 6 and a cos phi for mode 8, and each has its
 * own member text. The loading exchange fills the members, OnInitDialog puts them into the
 * controls, and ShowMode swaps text and unit when the mode changes. CheckValue is the gate back:
 * it alone moves typed text into a member, and the saving exchange stores the members.
 */
#include "Lib/ui/pages/KorBinOutDlg.h"

#include "Lib/components/ComponentSupport.h"
#include "Lib/components/KorBinaryOutput.h"
#include "Lib/components/TypedNumber.h"
#include "PLATFORM/dialogs/MessageBox.h"
#include "PLATFORM/ui/text/Cp1252.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace {

constexpr int kTemplate = 3031;
constexpr int kUnitId = 11055;
constexpr int kValueId = 11037;
constexpr int kModeId = 11022;
constexpr int kGroupId = 11004;
constexpr uint32_t kKorBinOutDlgHelpId = 0x20BD7;
constexpr int kCosPhiMode = 8;

bool IsPulseMode(int mode)
{
    return mode >= 2 && mode <= 6;
}

// The value the page keeps of an accepted text.
double ValueOf(const std::string& text)
{
    const auto typed = korqdev::ParseTyped(text);
    // Text that does not parse counts as 0, so an empty member is stored as 0.
    return typed ? typed->value : 0;
}

}  // namespace

KorBinOutDlg::KorBinOutDlg(int parent, VkCfgDataMgr* data, XCfgManager* manager)
    : KorPage(kTemplate, parent, data, manager)
{
}

bool KorBinOutDlg::CreateControls()
{
    QGridLayout* inner = nullptr;
    AddGroup(kGroupId, UiText("Bin\xE4rausgang %i"), 0, 0, 1, 1, inner);
    AddCombo(kModeId, 0, 0, 2, inner);
    AddEdit(kValueId, 1, 0, inner);
    AddStatic(kUnitId, "kWh", 1, 1, 1, inner);
    FitSize();
    return true;
}

void KorBinOutDlg::DoDataExchange(CDataExchange* dx)
{
    KorPage::DoDataExchange(dx);
    auto& storage = StorageOf<KorCfgBinaryOutputDataStorage>();
    if (!dx->m_bSaveAndValidate) {
        // The cast is unchecked: this page must only be opened for a KorBinaryOutput component.
        m_output = static_cast<KorBinaryOutput*>(Component())->GetType();
        m_mode = storage.BinaryOpMode;
        m_pulseText = korqdev::NumText(storage.Power);
        m_cosphiText = korqdev::NumText(storage.cosphi);
        return;
    }
    // The edit can hold text that has not yet lost the focus, so it is checked again before
    // saving. The same call moves an accepted text into the member that is stored below.
    dx->PrepareCtrl(kValueId);
    if (!CheckValue()) dx->Fail();
    storage.BinaryOpMode = m_mode;
    storage.Power = ValueOf(m_pulseText);
    storage.cosphi = ValueOf(m_cosphiText);
}

int KorBinOutDlg::OnInitDialog()
{
    KorPage::OnInitDialog();
    SetHostHelpId(kKorBinOutDlgHelpId);
    auto* group = Item<QGroupBox>(kGroupId);
    // m_output is set by the loading exchange, so that must have run before the title is filled
    // in.
    group->setTitle(group->title().replace("%i", QString::number(m_output)));

    auto* combo = Item<QComboBox>(kModeId);
    combo->clear();
    for (int mode = 1; mode <= 9; ++mode)
        combo->addItem(UiText(KorBinaryOutput::ModeText(mode)), QVariant::fromValue(static_cast<uint32_t>(mode)));
    // A stored mode outside 1 to 9 is not found and leaves the combo without a selection. The
    // handler is connected after this line, so ShowMode is called directly for the first display.
    combo->setCurrentIndex(combo->findData(QVariant::fromValue(static_cast<uint32_t>(m_mode))));
    ShowMode(m_mode);
    connect(combo, &QComboBox::currentIndexChanged, this, [this, combo](int index) {
        if (index < 0) return;
        m_mode = static_cast<int>(combo->itemData(index).value<uint32_t>() & 0xFFFF);
        ShowMode(m_mode);
    });
    auto* edit = Item<QLineEdit>(kValueId);
    OnFocusOut(edit, [this] { CheckValue(); });
    return 1;
}

// Shows the last accepted text of the mode's group. Going from mode 2 to 4 keeps the number and
// changes the unit from kWh to kvarh; text typed but not accepted is dropped.
void KorBinOutDlg::ShowMode(int mode)
{
    auto* edit = Item<QLineEdit>(kValueId);
    auto* unit = Item<QLabel>(kUnitId);
    if (mode < 1 || mode > 9) return;
    if (IsPulseMode(mode)) {
        edit->setEnabled(true);
        edit->setText(UiText(m_pulseText));
        unit->setText(mode <= 3 ? "kWh" : mode <= 5 ? "kvarh" : "kVAh");
    } else if (mode == kCosPhiMode) {
        edit->setEnabled(true);
        edit->setText(UiText(m_cosphiText));
        unit->clear();
    } else {
        // Modes 1, 7 and 9 carry no number. The member texts stay, so returning to a pulse mode
        // brings its value back.
        edit->setEnabled(false);
        edit->clear();
        unit->clear();
    }
}

// Judges the text by the combo's current mode. Modes without a number pass, as does a page with no
// selected mode. On refusal the member is untouched and is handed to Refuse as the text to fall
// back on.
bool KorBinOutDlg::CheckValue()
{
    auto* combo = Item<QComboBox>(kModeId);
    auto* edit = Item<QLineEdit>(kValueId);
    if (!combo || !edit || combo->currentIndex() < 0) return true;
    const int mode = static_cast<int>(combo->currentData().value<uint32_t>());
    const std::string text = plat::QStringToCp1252(edit->text());
    const auto typed = korqdev::ParseTyped(text);
    if (IsPulseMode(mode)) {
        if (typed) {
            m_pulseText = text;
            return true;
        }
        Refuse(edit, m_pulseText);
        return false;
    }
    if (mode == kCosPhiMode) {
        // The limits are included: 1 and -1 pass, 1.5 brings the message with the range.
        if (typed && typed->check >= -1 && typed->check <= 1) {
            m_cosphiText = text;
            return true;
        }
        AfxMessageBox(korqdev::RangeMessage(-1, 1, ""), MB_ICONINFORMATION);
        Refuse(edit, m_cosphiText);
        return false;
    }
    return true;
}
