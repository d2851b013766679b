/*
 * Moves values between a dialog's controls and its variables, in the direction m_bSaveAndValidate
 * gives. Each DDX routine fetches its control through ControlOf, which also records it as the one
 * to focus on failure. The DDV checks prepare no control of their own, so each must directly
 * follow the DDX call of the value it checks. A failure leaves by exception, which skips the rest
 * of the exchange. Combo and list boxes share Exchange, which picks the right SelectedRow, DataAt
 * and SelectRow by overload.
 */
#include "VASKO32/ui/dialog/DDX.h"

#include "PLATFORM/dialogs/MessageBox.h"
#include "PLATFORM/text/Numbers.h"
#include "PLATFORM/ui/text/Cp1252.h"
#include "VASKO32/log/Log.h"
#include "VASKO32/num/CNumString.h"
#include "VASKO32/ui/dialog/Dialog.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

#include <cstdio>

namespace {

constexpr uint32_t kNoSelection = 0xFFFFFFFF;

// The selection of the two control kinds, seen the same way.
int SelectedRow(QComboBox* combo)
{
    return combo->currentIndex();
}

QVariant DataAt(QComboBox* combo, int row)
{
    return combo->itemData(row);
}

void SelectRow(QComboBox* combo, const QVariant& data)
{
    combo->setCurrentIndex(combo->findData(data));
}

int SelectedRow(QListWidget* list)
{
    // A list can have a current row that is not selected; that counts as no selection and gives
    // -1.
    const int row = list->currentRow();
    return row >= 0 && list->item(row)->isSelected() ? row : -1;
}

QVariant DataAt(QListWidget* list, int row)
{
    return list->item(row)->data(Qt::UserRole);
}

void SelectRow(QListWidget* list, const QVariant& data)
{
    for (int row = 0; row < list->count(); ++row) {
        if (DataAt(list, row) == data) {
            list->setCurrentRow(row);
            return;
        }
    }
    // Current row and selection are separate states of a list widget, so both are reset and no
    // earlier choice survives a value without a line.
    list->setCurrentRow(-1);
    list->clearSelection();
}

// The control of that id and kind; a wrong id is a design error of the page,
// which fails like any exchange.
template <typename Control>
Control* ControlOf(CDataExchange* dx, int controlId)
{
    // The cast gives null for a missing control and for one of another class alike. Fail throws,
    // so callers use the result without a null check.
    auto* control = qobject_cast<Control*>(dx->PrepareCtrl(controlId));
    if (!control) {
        vasko32::LogMsgLn("DDX - control %d missing or of another kind", controlId);
        dx->Fail();
    }
    return control;
}

// The message box comes first because Fail throws; the focus moves to the control once the box is
// closed.
[[noreturn]] void FailWith(CDataExchange* dx, const std::string& message)
{
    AfxMessageBox(message, MB_ICONEXCLAMATION);
    dx->Fail();
}

// The parameters widen int32_t arguments to the long long that %lld needs. A format with one
// placeholder ignores b, and text beyond 159 characters is cut off.
std::string Printed(const char* format, long long a, long long b = 0)
{
    char text[160];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

// Value is deduced from several arguments that must agree, so the pointer callers cast their null
// to CObject*; a bare nullptr would not compile. `none` serves saving only: on loading, a value no
// line carries clears the selection.
template <typename Control, typename Value>
void Exchange(CDataExchange* dx, int controlId, Value& value, Value (*fromData)(const QVariant&),
              QVariant (*toData)(Value), Value none)
{
    auto* control = ControlOf<Control>(dx, controlId);
    if (dx->m_bSaveAndValidate) {
        const int row = SelectedRow(control);
        value = row < 0 ? none : fromData(DataAt(control, row));
    } else {
        SelectRow(control, toData(value));
    }
}

uint32_t NumberOf(const QVariant& data)
{
    return data.value<uint32_t>();
}

// The cast back from void* is valid only for data stored as a CObject* first, as ItemDataPtr does.
// A derived pointer put in directly as void* could yield a wrong address.
CObject* PointerOf(const QVariant& data)
{
    return static_cast<CObject*>(data.value<void*>());
}

}  // namespace

void DDX_CBData(CDataExchange* dx, int controlId, uint32_t& value)
{
    Exchange<QComboBox>(dx, controlId, value, &NumberOf, &vasko32::ItemData, kNoSelection);
}

void DDX_CBDataPtr(CDataExchange* dx, int controlId, CObject*& value)
{
    Exchange<QComboBox>(dx, controlId, value, &PointerOf, &vasko32::ItemDataPtr, static_cast<CObject*>(nullptr));
}

void DDX_LBData(CDataExchange* dx, int controlId, uint32_t& value)
{
    Exchange<QListWidget>(dx, controlId, value, &NumberOf, &vasko32::ItemData, kNoSelection);
}

void DDX_LBDataPtr(CDataExchange* dx, int controlId, CObject*& value)
{
    Exchange<QListWidget>(dx, controlId, value, &PointerOf, &vasko32::ItemDataPtr, static_cast<CObject*>(nullptr));
}

void DDX_Text(CDataExchange* dx, int controlId, std::string& value)
{
    auto* edit = ControlOf<QLineEdit>(dx, controlId);
    if (dx->m_bSaveAndValidate)
        value = plat::QStringToCp1252(edit->text());
    else
        edit->setText(plat::Cp1252ToQString(value));
}

void DDX_Text(CDataExchange* dx, int controlId, int32_t& value)
{
    auto* edit = ControlOf<QLineEdit>(dx, controlId);
    if (!dx->m_bSaveAndValidate) {
        edit->setText(QString::number(value));
        return;
    }
    bool number = false;
    // Empty text, "12a" and numbers outside the int range, such as 2147483648, all clear `number`;
    // the variable then keeps its old value.
    const int read = edit->text().trimmed().toInt(&number);
    if (!number) FailWith(dx, "Geben Sie eine ganze Zahl ein.");
    value = read;
}

void DDX_Text(CDataExchange* dx, int controlId, double& value)
{
    auto* edit = ControlOf<QLineEdit>(dx, controlId);
    if (!dx->m_bSaveAndValidate) {
        edit->setText(plat::Cp1252ToQString(CNumString(value, false)));
        return;
    }
    std::string text = plat::QStringToCp1252(edit->text());
    // The text is checked as typed, before the variable is touched. Only then do commas become
    // points, so "3,5" reaches AtoF as "3.5".
    if (!CNumString(text).CvtToFloat(nullptr)) FailWith(dx, "Geben Sie eine Zahl ein.");
    for (char& c : text) {
        if (c == ',') c = '.';
    }
    value = plat::AtoF(text.c_str());
}

void DDX_Check(CDataExchange* dx, int controlId, int& value)
{
    auto* box = ControlOf<QAbstractButton>(dx, controlId);
    if (dx->m_bSaveAndValidate)
        value = box->isChecked() ? 1 : 0;
    else
        box->setChecked(value != 0);
}

void DDX_Radio(CDataExchange* dx, int firstControlId, int& value)
{
    auto* first = ControlOf<QAbstractButton>(dx, firstControlId);
    QButtonGroup* group = first->group();
    if (!group) {
        vasko32::LogMsgLn("DDX - radio %d has no group", firstControlId);
        dx->Fail();
    }
    if (dx->m_bSaveAndValidate) {
        value = group->checkedId();
        return;
    }
    // A value such as -1 finds no button and goes on to the clearing below.
    QAbstractButton* chosen = group->button(value);
    if (chosen) {
        chosen->setChecked(true);
        return;
    }
    // No button of the index: none stays checked.
    const bool exclusive = group->exclusive();
    // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
    // while clearing and then put back as it was.
    group->setExclusive(false);
    for (QAbstractButton* button : group->buttons()) button->setChecked(false);
    group->setExclusive(exclusive);
}

void DDV_MinMaxInt(CDataExchange* dx, int32_t value, int32_t minimum, int32_t maximum)
{
    // Both bounds belong to the range: with 1 to 10, 10 passes and 11 fails. The value is a copy,
    // so the exchanged variable already holds the rejected number.
    if (!dx->m_bSaveAndValidate || (value >= minimum && value <= maximum)) return;
    FailWith(dx, Printed("Geben Sie eine ganze Zahl zwischen %lld und %lld ein.", minimum, maximum));
}

void DDV_MaxChars(CDataExchange* dx, const std::string& value, int count)
{
    // The text is in Windows-1252, one byte per character, so size() counts characters.
    if (!dx->m_bSaveAndValidate || value.size() <= static_cast<size_t>(count)) return;
    FailWith(dx, Printed("Geben Sie nicht mehr als %lld Zeichen ein.", count));
}
