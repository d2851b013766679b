#pragma once

#include "PLATFORM/Export.h"

#include <QVariant>

#include <cstdint>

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

inline QVariant ItemData(uint32_t value)
{
    return QVariant::fromValue(value);
}

inline QVariant ItemDataPtr(CObject* object)
{
    return QVariant::fromValue(static_cast<void*>(object));
}
