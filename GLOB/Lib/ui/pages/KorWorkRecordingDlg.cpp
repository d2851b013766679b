/*
 * Shows and edits the averaging time and five Nein/Ja choices of a work recording. CreateControls
 * lays out the controls, OnInitDialog fills the time list, and DoDataExchange moves values between
 * storage, members and controls in the direction the exchange object gives. The list depends on
 * m_frequency, which is set only when loading.
 */
#include "Lib/ui/pages/KorWorkRecordingDlg.h"

#include "Lib/components/ComponentStrings.h"
#include "Lib/components/KorWorkRecording.h"
#include "Lib/components/Network.h"
#include "Lib/components/TimeBase.h"

#include <QComboBox>

using namespace korqdev;

namespace {

constexpr int kKorWorkRecordingDlgTemplate = 3032;
constexpr uint32_t kKorWorkRecordingDlgHelpId = 0x20BD8;
constexpr int kKorWorkRecordingDlgTimeBaseId = 11034;
// "Nein" and "Ja" of the five quantities.
constexpr std::array<std::pair<int, int>, 5> kKorWorkRecordingDlgRows = {
    std::pair{11036, 11038}, {11037, 11039}, {11040, 11043}, {11045, 11046}, {11048, 11049}};

}  // namespace

KorWorkRecordingDlg::KorWorkRecordingDlg(int parent, VkCfgDataMgr* data, XCfgManager* manager)
    : KorPage(kKorWorkRecordingDlgTemplate, parent, data, manager)
{
}

bool KorWorkRecordingDlg::CreateControls()
{
    AddStatic(-1, UiText(kStrAveragingTime), 0, 0);
    AddCombo(kKorWorkRecordingDlgTimeBaseId, 0, 1, 2);
    for (int i = 0; i < 5; ++i) {
        // The texts of the five energies must have consecutive ids, as i counts up from the first
        // one; i also picks the row below the averaging time.
        AddStatic(-1, UiText(kStrActiveEnergyImport + i), 1 + i, 0);
        AddRadios({{kKorWorkRecordingDlgRows[i].first, "Nein"}, {kKorWorkRecordingDlgRows[i].second, "Ja"}}, 1 + i, 1);
    }
    FitSize();
    return true;
}

void KorWorkRecordingDlg::DoDataExchange(CDataExchange* dx)
{
    KorPage::DoDataExchange(dx);
    auto& storage = StorageOf<KorCfgWorkRecordingDataStorage>();
    if (!dx->m_bSaveAndValidate) {
        m_type = static_cast<KorWorkRecording*>(Component())->GetType();
        m_frequency = NetworkOf(Component()).Frequency;
        m_timebase = static_cast<uint32_t>(storage.Timebase);
        for (int i = 0; i < 5; ++i) m_recorded[i] = storage.RecordingMode[i];
    }
    ExchangeCode(dx, kKorWorkRecordingDlgTimeBaseId, m_timebase);
    for (int i = 0; i < 5; ++i) ExchangeRadio(dx, kKorWorkRecordingDlgRows[i].first, m_recorded[i]);
    if (!dx->m_bSaveAndValidate) return;
    storage.Timebase = static_cast<int32_t>(m_timebase);
    for (int i = 0; i < 5; ++i) storage.RecordingMode[i] = m_recorded[i];
}

int KorWorkRecordingDlg::OnInitDialog()
{
    KorPage::OnInitDialog();
    SetHostHelpId(kKorWorkRecordingDlgHelpId);
    auto* combo = Item<QComboBox>(kKorWorkRecordingDlgTimeBaseId);
    combo->clear();
    for (const TimeBaseRow& row : TimeBaseTable(m_frequency)) {
        // The row's code travels as item data, because skipped rows make list positions differ
        // from table positions.
        if (row.offer[kOfferWork] == 1)
            combo->addItem(UiText(row.text), QVariant::fromValue(static_cast<uint32_t>(row.code)));
    }
    // Loads again now that the list has its items, so the stored code can be matched to one of
    // them.
    UpdateData(false);
    return 1;
}
