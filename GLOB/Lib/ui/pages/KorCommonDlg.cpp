/*
 * Edits the settings shared by the whole recorder: calculation methods, recording period, memory
 * mode and two base times. The base times on offer depend on the network frequency, so loading
 * runs twice: once to learn the frequency, and again after the combos are filled. The start and
 * end dates are spread over five edits each, and CheckDate judges the five together when one loses
 * the focus. Saving converts the last accepted date texts, not what the edits hold.
 */
#include "Lib/ui/pages/KorCommonDlg.h"

#include "Lib/components/ComponentStrings.h"
#include "Lib/components/KorCommon.h"
#include "Lib/components/Network.h"
#include "Lib/components/TimeBase.h"
#include "Lib/entry/Resources.h"
#include "PLATFORM/dialogs/MessageBox.h"
#include "PLATFORM/text/Numbers.h"
#include "PLATFORM/ui/text/Cp1252.h"
#include "VASKO32/ui/dialog/DDX.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>

using namespace korqdev;

namespace {

constexpr int kKorCommonDlgTemplate = 14000;
constexpr uint32_t kKorCommonDlgHelpId = 0x20BD1;
constexpr int kBaseTimeUIId = 11034;
constexpr int kBaseTimeId = 11053;
constexpr int kFlickerId = 11036;
constexpr int kPowerId = 11041;
constexpr int kRecordingId = 11044;
constexpr int kOverwriteId = 11054;
// Day, month, year, hour, minute.
constexpr std::array<int, 5> kKorCommonDlgStartIds = {11037, 11039, 11040, 11042, 11047};
constexpr std::array<int, 5> kStopIds = {11048, 11049, 11050, 11051, 11052};

// Offers the rows whose flag in the chosen column is 1. The row's code travels as item data, so
// the exchange works with codes and not with positions, which differ between the two combos'
// lists.
void FillTimeBases(QComboBox* combo, int32_t frequency, int offer)
{
    combo->clear();
    for (const TimeBaseRow& row : TimeBaseTable(frequency)) {
        if (row.offer[offer] == 1)
            combo->addItem(UiText(row.text), QVariant::fromValue(static_cast<uint32_t>(row.code)));
    }
}

}  // namespace

KorCommonDlg::KorCommonDlg(int parent, VkCfgDataMgr* data, XCfgManager* manager)
    : KorPage(kKorCommonDlgTemplate, parent, data, manager)
{
}

bool KorCommonDlg::IsValidDate(int day, int month, int year, int hour, int minute)
{
    // The month must be tested before it is used as an index into the table below.
    if (minute < 0 || minute > 59 || hour < 0 || hour > 23 || month < 1 || month > 12 || year < 0) return false;
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // 2000 and 2024 are leap years, 1900 is not. Year 0 passes and counts as a leap year.
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    // For 29 February 2023 the length is 28 and the date is refused; in 2024 it is 29.
    const int length = month == 2 && leap ? 29 : kDays[month - 1];
    return day >= 1 && day <= length;
}

bool KorCommonDlg::CreateControls()
{
    AddStatic(-1, "Flickerwerte berechnen als:", 0, 0, 2);
    AddRadios({{kFlickerId, "Pst,Plt"}, {11038, "Ast,Alt"}}, 0, 2);
    AddStatic(-1, "Methode der Leistungsberechnung", 1, 0, 2);
    AddRadios({{kPowerId, "klassisch"}, {11043, "erweitert"}}, 1, 2);
    AddStatic(-1, "Aufzeichnungsbeginn:", 2, 0, 2);
    AddRadios({{kRecordingId, "sofort"}, {11045, "ab .."}, {11046, "von... bis"}}, 2, 2);
    const char* heads[] = {"Tag", "Monat", "Jahr", "Std.", "Min."};
    for (int i = 0; i < 5; ++i) AddStatic(-1, heads[i], 3, 1 + i);
    AddStatic(-1, "Aufzeichnungsbeginn:", 4, 0);
    AddStatic(-1, "Aufzeichnungsende:", 5, 0);
    for (int i = 0; i < 5; ++i) {
        AddEdit(kKorCommonDlgStartIds[i], 4, 1 + i);
        AddEdit(kStopIds[i], 5, 1 + i);
    }
    // The literal is split after the escape because b is a hex digit and would otherwise be read
    // as part of it. The same holds before the "en" further down.
    AddStatic(-1, UiText("\xDC" "berschreiben"), 6, 0);
    AddRadios({{kOverwriteId, "ja"}, {11055, "nein"}}, 6, 1);
    AddStatic(-1, UiText("Basiszeit f\xFCr kontinuierliche Messung mit MIN/MAX-Werten f\xFCr Str\xF6me und Spannungen"),
              7, 0, 6);
    AddCombo(kBaseTimeUIId, 8, 0, 2);
    AddStatic(-1,
              UiText("Basiszeit f\xFCr kontinuierliche Messung mit MIN/MAX-Werten f\xFCr alle anderen Me\xDFgr\xF6\xDF"
                     "en"),
              9, 0, 6);
    AddCombo(kBaseTimeId, 10, 0, 2);
    FitSize();
    return true;
}

void KorCommonDlg::DoDataExchange(CDataExchange* dx)
{
    KorPage::DoDataExchange(dx);
    auto& storage = StorageOf<KorCfgCommonDataStorage>();
    if (!dx->m_bSaveAndValidate) {
        m_frequency = NetworkOf(Component()).Frequency;
        m_flicker = storage.FlickerMode;
        m_power = storage.PowerMode;
        m_recording = storage.RecordingMode;
        // The radio runs opposite to the storage: a stored value other than 0 selects button 0,
        // "ja". Saving turns it round again.
        m_overwrite = storage.StorageMode != 0 ? 0 : 1;
        for (int i = 0; i < 5; ++i) {
            m_start[i] = std::to_string(storage.RecordingStart[i]);
            m_stop[i] = std::to_string(storage.RecordingStop[i]);
            // Done on loading only; afterwards CheckDate is what changes these texts.
            DDX_Text(dx, kKorCommonDlgStartIds[i], m_start[i]);
            DDX_Text(dx, kStopIds[i], m_stop[i]);
        }
        m_baseTimeUI = static_cast<uint32_t>(storage.TimebaseContinuousUI);
        m_baseTime = static_cast<uint32_t>(storage.TimebaseContinuous);
    }
    // From here the calls run in both directions, so on saving they must stand before the members
    // are copied to the storage.
    ExchangeCode(dx, kBaseTimeUIId, m_baseTimeUI);
    ExchangeCode(dx, kBaseTimeId, m_baseTime);
    ExchangeRadio(dx, kFlickerId, m_flicker);
    ExchangeRadio(dx, kPowerId, m_power);
    ExchangeRadio(dx, kRecordingId, m_recording);
    ExchangeRadio(dx, kOverwriteId, m_overwrite);
    if (!dx->m_bSaveAndValidate) return;

    storage.FlickerMode = m_flicker;
    storage.PowerMode = m_power;
    storage.RecordingMode = m_recording;
    storage.StorageMode = m_overwrite == 0 ? 1 : 0;
    for (int i = 0; i < 5; ++i) {
        storage.RecordingStart[i] = plat::AtoI(m_start[i].c_str());
        storage.RecordingStop[i] = plat::AtoI(m_stop[i].c_str());
    }
    storage.TimebaseContinuousUI = static_cast<int32_t>(m_baseTimeUI);
    storage.TimebaseContinuous = static_cast<int32_t>(m_baseTime);
}

int KorCommonDlg::OnInitDialog()
{
    KorPage::OnInitDialog();
    SetHostHelpId(kKorCommonDlgHelpId);
    // Needs m_frequency from the first loading exchange, which therefore has to come before this.
    FillTimeBases(Item<QComboBox>(kBaseTimeId), m_frequency, kOfferCommonSecond);
    FillTimeBases(Item<QComboBox>(kBaseTimeUIId), m_frequency, kOfferCommonFirst);
    m_nesting = 0;
    // The first exchange met empty combos and could not select a base time. This one finds the
    // entries and sets the selections.
    UpdateData(false);
    EnableDates();
    connect(Item<QAbstractButton>(kRecordingId)->group(), &QButtonGroup::idClicked, this, [this](int index) {
        m_recording = index;
        EnableDates();
    });
    for (int i = 0; i < 5; ++i) {
        OnFocusOut(Item<QLineEdit>(kKorCommonDlgStartIds[i]), [this, i] { CheckDate(false, i); });
        OnFocusOut(Item<QLineEdit>(kStopIds[i]), [this, i] { CheckDate(true, i); });
    }
    return 1;
}

// Choice 0 locks both dates, 1 opens the start, 2 opens the start and the end.
void KorCommonDlg::EnableDates()
{
    for (int i = 0; i < 5; ++i) {
        Item<QLineEdit>(kKorCommonDlgStartIds[i])->setEnabled(m_recording >= 1);
        Item<QLineEdit>(kStopIds[i])->setEnabled(m_recording == 2);
    }
}

// Reads the whole date from the edits but keeps or restores just the field that was left. From 31
// January, entering month 2 is refused because 31 February does not exist; the day has to be
// lowered first.
void KorCommonDlg::CheckDate(bool end, int field)
{
    const auto& ids = end ? kStopIds : kKorCommonDlgStartIds;
    DateTexts& texts = end ? m_stop : m_start;
    // The message box and the refusal can move the focus and so start another check inside this
    // one. The depth lets only the outermost call show the message; an inner one still refuses its
    // field.
    ++m_nesting;
    int values[5];
    for (int i = 0; i < 5; ++i)
        values[i] = plat::AtoI(plat::QStringToCp1252(Item<QLineEdit>(ids[i])->text()).c_str());
    auto* edit = Item<QLineEdit>(ids[field]);
    if (IsValidDate(values[0], values[1], values[2], values[3], values[4])) {
        texts[field] = plat::QStringToCp1252(edit->text());
    } else {
        if (m_nesting == 1) AfxMessageBox(LoadResString(kStrInvalidDate), MB_ICONINFORMATION);
        Refuse(edit, texts[field]);
    }
    // Reached on both paths, so the depth is back at its old value when the call ends. An early
    // return above would silence later messages.
    --m_nesting;
}
