#pragma once

#include "PLATFORM/Export.h"
#include "PLATFORM/gdi/Color.h"
#include "PLATFORM/gdi/GdiObject.h"

// Stock brushes.
constexpr int LTGRAY_BRUSH = 1;
constexpr int NULL_BRUSH = 5;

// A solid brush or the null brush, which fills nothing.
class ZEB_EXPORT CBrush : public CGdiObject {
public:
    CBrush() = default;
    explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
    bool CreateSolidBrush(COLORREF color);
    // LTGRAY_BRUSH or NULL_BRUSH; false for any other index.
    bool CreateStockObject(int index);

    bool IsCreated() const { return m_created; }
    bool IsNull() const { return m_null; }
    COLORREF GetColor() const { return m_color; }

private:
    COLORREF m_color = 0;
    bool m_null = false;
    bool m_created = false;
};
