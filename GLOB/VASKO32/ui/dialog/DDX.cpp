#include "VASKO32/ui/dialog/DDX.h"

#include "VASKO32/log/Log.h"
#include "VASKO32/ui/dialog/Dialog.h"

#include <QComboBox>
#include <QListWidget>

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
    list->setCurrentRow(-1);
    list->clearSelection();
}

template <typename Control, typename Value>
void Exchange(CDataExchange* dx, int controlId, Value& value, Value (*fromData)(const QVariant&),
              QVariant (*toData)(Value), Value none)
{
    auto* control = qobject_cast<Control*>(dx->PrepareCtrl(controlId));
    if (!control) {
        // A wrong id is a design error of the page; it fails like any exchange.
        vasko32::LogMsgLn("DDX - control %d missing or of another kind", controlId);
        dx->Fail();
    }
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

CObject* PointerOf(const QVariant& data)
{
    return static_cast<CObject*>(data.value<void*>());
}

}  // namespace

void DDX_CBData(CDataExchange* dx, int controlId, uint32_t& value)
{
    Exchange<QComboBox>(dx, controlId, value, &NumberOf, &ItemData, kNoSelection);
}

void DDX_CBDataPtr(CDataExchange* dx, int controlId, CObject*& value)
{
    Exchange<QComboBox>(dx, controlId, value, &PointerOf, &ItemDataPtr, static_cast<CObject*>(nullptr));
}

void DDX_LBData(CDataExchange* dx, int controlId, uint32_t& value)
{
    Exchange<QListWidget>(dx, controlId, value, &NumberOf, &ItemData, kNoSelection);
}

void DDX_LBDataPtr(CDataExchange* dx, int controlId, CObject*& value)
{
    Exchange<QListWidget>(dx, controlId, value, &PointerOf, &ItemDataPtr, static_cast<CObject*>(nullptr));
}
