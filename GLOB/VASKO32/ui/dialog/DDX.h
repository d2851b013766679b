#pragma once

#include "PLATFORM/Export.h"

#include <QVariant>

#include <cstdint>
#include <string>

class CDataExchange;
class CObject;

// Exchange of a combo box's or list box's selection by item data. A number is
// held as a uint32_t in the item's user data, a pointer as a void*; the
// helpers below make that data. Saving with no selection gives 0xFFFFFFFF or
// null; loading selects the uppermost line carrying the value, or none.
ZEB_EXPORT void DDX_CBData(CDataExchange* dx, int controlId, uint32_t& value);
ZEB_EXPORT void DDX_CBDataPtr(CDataExchange* dx, int controlId, CObject*& value);
ZEB_EXPORT void DDX_LBData(CDataExchange* dx, int controlId, uint32_t& value);
ZEB_EXPORT void DDX_LBDataPtr(CDataExchange* dx, int controlId, CObject*& value);

// An edit's text, held in Windows-1252.
ZEB_EXPORT void DDX_Text(CDataExchange* dx, int controlId, std::string& value);
// An edit's number; saving a text that is not one shows a message and fails.
ZEB_EXPORT void DDX_Text(CDataExchange* dx, int controlId, int32_t& value);
ZEB_EXPORT void DDX_Text(CDataExchange* dx, int controlId, double& value);
// A check box: 0 clear, 1 checked.
ZEB_EXPORT void DDX_Check(CDataExchange* dx, int controlId, int& value);
// A radio row: the button group of the row's first button; the index is the
// checked button's id in the group, -1 when none is checked.
ZEB_EXPORT void DDX_Radio(CDataExchange* dx, int firstControlId, int& value);

// Checks after a saving exchange: outside the range, or longer than `count`
// characters, shows a message and fails at the control exchanged last.
ZEB_EXPORT void DDV_MinMaxInt(CDataExchange* dx, int32_t value, int32_t minimum, int32_t maximum);
ZEB_EXPORT void DDV_MaxChars(CDataExchange* dx, const std::string& value, int count);

namespace vasko32 {

inline QVariant ItemData(uint32_t value)
{
    return QVariant::fromValue(value);
}

inline QVariant ItemDataPtr(CObject* object)
{
    return QVariant::fromValue(static_cast<void*>(object));
}

}  // namespace vasko32
