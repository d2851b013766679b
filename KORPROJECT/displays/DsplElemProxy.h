#pragma once

#include "PLATFORM/geometry/Geometry.h"
#include "VASKO32/value/VkRange.h"

#include <cstdint>
#include <string>

class RbUnit;

// The description an indicator is rebuilt from when its layout is loaded:
// where it sits in the display (in thousandths, 0..1000, of the display's
// client width and height), which channel it shows, the shown range, the
// unit and the display type. One INI section per indicator.
class DsplElemProxy {
public:
    DsplElemProxy() = default;

    void GetRect(CRect& rect) const { rect = m_rect; }
    void SetRect(int left, int top, int right, int bottom) { m_rect = {left, top, right, bottom}; }
    RbUnit* GetUnit() const { return m_unit; }
    void SetUnitPtr(RbUnit* unit) { m_unit = unit; }
    VkRange GetShowRange() const { return m_showRange; }
    void SetShowRange(const VkRange& range)
    {
        m_showRange = range;
        m_hasShowRange = true;
    }
    // False after an Import that found no finite range: the owner sets one.
    bool HasShowRange() const { return m_hasShowRange; }
    uint32_t GetDevId() const { return m_devID; }
    void SetDevId(uint32_t id) { m_devID = id; }
    uint32_t GetChnId() const { return m_chnID; }
    void SetChnId(uint32_t id) { m_chnID = id; }
    std::string GetUnitName() const { return m_unitName; }
    int32_t GetDisplayKind() const { return m_displayType; }
    void SetDisplayKind(int32_t type) { m_displayType = type; }

    // Each side becomes thousandths of the parent, kept within 0..1000.
    void SetRectFromPixels(const CRect& parent, const CRect& pixels);
    void ToPixelRect(CRect& out, const CRect& parent) const;

    // Writes section "DsplElemProxy<n>"; true only when every key was written.
    // The unit must be set.
    bool Export(const std::string& fileName, int n) const;
    // Reads and checks section "DsplElemProxy<n>"; false at the first bad key,
    // with the fields read so far changed. Leaves the unit to the owner. The
    // rectangle is ordered and kept within 0..1000; a range that is not finite
    // is not taken.
    bool Import(const std::string& fileName, int n);

private:
    CRect m_rect;
    RbUnit* m_unit = nullptr;
    VkRange m_showRange;
    bool m_hasShowRange = true;
    uint32_t m_devID = 0;
    uint32_t m_chnID = 0xFFFFFFFF;
    std::string m_unitName;
    int32_t m_displayType = 0;
};
