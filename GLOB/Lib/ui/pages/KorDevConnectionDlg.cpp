/*
 * Edits password, modem init string, baud rate and connection kind on copies held in members.
 * Loading fills the members from the storage, the exchange moves them to and from the controls,
 * and CopyInto hands the result to whichever storage the caller passes. The baud rate list is
 * filled after the base initialisation, so OnInitDialog loads a second time.
 */
#include "Lib/ui/pages/KorDevConnectionDlg.h"

#include "PLATFORM/ui/help/Help.h"
#include "VASKO32/ui/dialog/DDX.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int kKorDevConnectionDlgTemplate = 14004;
constexpr uint32_t kKorDevConnectionDlgHelpId = 0x20BD8;
constexpr int kModemId = 11052;
constexpr int kModemInitId = 11053;
constexpr int kBaudId = 11048;
constexpr int kPasswordId = 11049;
constexpr int kKorDevConnectionDlgHelpButtonId = 57670;
constexpr int kPasswordLength = 8;

}  // namespace

KorDevConnectionDlg::KorDevConnectionDlg(int parent, VkCfgDataMgr* data, XCfgManager* manager)
    : KorPage(kKorDevConnectionDlgTemplate, parent, data, manager)
{
    setWindowTitle("Verbindungsparameter einstellen");
}

void KorDevConnectionDlg::CopyInto(KorCfgDevConnectionDataStorage& storage) const
{
    storage.Password = m_password;
    storage.ModemInitString = m_modemInit;
    storage.Baudrate = m_baudrate;
    // The radio index is reduced to a flag: index 1, the second button, gives 1, and index 0 gives
    // 0.
    storage.DirectCableConnection = m_connection == 1 ? 1 : 0;
}

bool KorDevConnectionDlg::CreateControls()
{
    AddStatic(-1, "Kennwort", 0, 0);
    AddEdit(kPasswordId, 0, 1);
    AddRadios({{kModemId, "Modem"}, {11051, "Direktverbindung"}}, 1, 0);
    AddStatic(-1, "Modem-Initstring", 2, 0);
    AddEdit(kModemInitId, 2, 1);
    AddStatic(-1, "Baudrate", 3, 0);
    AddCombo(kBaudId, 3, 1);
    connect(AddPush(kOkId, "OK", 4, 0), &QPushButton::clicked, this, [this] { accept(); });
    connect(AddPush(kCancelId, "Abbrechen", 4, 1), &QPushButton::clicked, this, [this] { reject(); });
    connect(AddPush(kKorDevConnectionDlgHelpButtonId, "Hilfe", 4, 2), &QPushButton::clicked, this,
            [this] { plat::ShowHelp(plat::GetAppHelpFile(), GetHelpId()); });
    FitSize();
    return true;
}

void KorDevConnectionDlg::DoDataExchange(CDataExchange* dx)
{
    KorPage::DoDataExchange(dx);
    if (!dx->m_bSaveAndValidate) {
        // The storage itself changes only through CopyInto after OK.
        const auto& storage = StorageOf<KorCfgDevConnectionDataStorage>();
        m_password = storage.Password;
        m_modemInit = storage.ModemInitString;
        m_baudrate = storage.Baudrate;
        // Any non-zero flag selects the second button, so a stored 5 would come back from CopyInto
        // as 1.
        m_connection = storage.DirectCableConnection != 0 ? 1 : 0;
    }
    ExchangeCode(dx, kBaudId, m_baudrate);
    DDX_Text(dx, kPasswordId, m_password);
    // The length check must directly follow the exchange of the same edit, because a DDV routine
    // acts on the control exchanged last.
    DDV_MaxChars(dx, m_password, kPasswordLength);
    DDX_Text(dx, kModemInitId, m_modemInit);
    ExchangeRadio(dx, kModemId, m_connection);
}

int KorDevConnectionDlg::OnInitDialog()
{
    KorPage::OnInitDialog();
    SetHostHelpId(kKorDevConnectionDlgHelpId);
    auto* combo = Item<QComboBox>(kBaudId);
    combo->clear();
    for (uint32_t rate : {300u, 600u, 1200u, 2400u, 4800u, 9600u, 19200u, 38400u, 57600u, 115200u})
        combo->addItem(QString::number(rate), QVariant::fromValue(rate));
    // The first load met an empty list and could select nothing. Now that the rates are there, a
    // stored 9600 finds its entry.
    UpdateData(false);
    EnableModemString();
    // idClicked comes from user clicks and not from setting a button in code, so the UpdateData
    // calls cannot re-enter this handler.
    connect(Item<QAbstractButton>(kModemId)->group(), &QButtonGroup::idClicked, this, [this](int) {
        UpdateData(true);
        EnableModemString();
    });
    return 1;
}

void KorDevConnectionDlg::EnableModemString()
{
    // Reads the button itself and not m_connection, so the button must already show the loaded
    // state when this is called.
    Item<QLineEdit>(kModemInitId)->setEnabled(Item<QAbstractButton>(kModemId)->isChecked());
}
