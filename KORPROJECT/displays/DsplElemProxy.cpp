/*
 * Converts an indicator's rectangle between pixels and thousandths of its parent, and stores the
 * whole description in an INI section. The usual path is SetRectFromPixels and Export when saving,
 * then Import and ToPixelRect when loading. Import gives each key a default that also counts as a
 * bad value, so Export must not write such a value for a good field. The unit goes out as its
 * short name and comes back as a name only; the owner has to find the unit and call SetUnitPtr.
 */
#include "KORPROJECT/displays/DsplElemProxy.h"

#include "PLATFORM/geometry/MulDiv.h"
#include "VASKO32/ini/TypedIni.h"
#include "VASKO32/quantity/RbUnit.h"
#include "WVS/log/Log.h"

#include <algorithm>
#include <cmath>

using zebutil::LogMsgLn;

namespace {

constexpr int kWhole = 1000;  // thousandths of the parent
constexpr int32_t kMissing = -1;
constexpr uint32_t kMissingId = 0xFFFFFFFF;  // "-1" reads as this too

std::string SectionName(int n)
{
    return "DsplElemProxy" + std::to_string(n);
}

// A stored -1 would read back as a missing side.
int Thousandths(int offset, int extent)
{
    return std::clamp(MulDiv(kWhole, offset, extent), 0, kWhole);
}

CRect Clamped(const CRect& r)
{
    return {std::clamp(r.left, 0, kWhole), std::clamp(r.top, 0, kWhole), std::clamp(r.right, 0, kWhole),
            std::clamp(r.bottom, 0, kWhole)};
}

// Left above right and top above bottom, within the parent.
CRect OrderedWithin(const CRect& r)
{
    return Clamped({std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                    std::max(r.top, r.bottom)});
}

}  // namespace

// Offsets are taken from the parent's origin: with a parent at 100 that is 400 wide, a left side
// at 200 becomes 1000 * 100 / 400 = 250. Sides outside the parent end up on its edge.
void DsplElemProxy::SetRectFromPixels(const CRect& parent, const CRect& px)
{
    const int w = parent.Width();
    const int h = parent.Height();
    m_rect = {Thousandths(px.left - parent.left, w), Thousandths(px.top - parent.top, h),
              Thousandths(px.right - parent.left, w), Thousandths(px.bottom - parent.top, h)};
}

// Adds the parent's origin back, so out is in the same coordinates as parent: 100 + 400 * 250 /
// 1000 = 200.
void DsplElemProxy::ToPixelRect(CRect& out, const CRect& parent) const
{
    const int w = parent.Width();
    const int h = parent.Height();
    out = {parent.left + MulDiv(w, m_rect.left, kWhole), parent.top + MulDiv(h, m_rect.top, kWhole),
           parent.left + MulDiv(w, m_rect.right, kWhole), parent.top + MulDiv(h, m_rect.bottom, kWhole)};
}

bool DsplElemProxy::Export(const std::string& fileName, int n) const
{
    LogMsgLn("Start of BOOL DsplElemProxy::Export(...)\n");
    const std::string section = SectionName(n);
    const char* file = fileName.c_str();
    const char* s = section.c_str();
    // SetRect stores its sides unchecked, so they are clamped on the way out; a -1 in the section
    // would make Import refuse it.
    const CRect r = Clamped(m_rect);
    const int32_t sides[4] = {r.left, r.top, r.right, r.bottom};
    // Without a unit an empty name is written, and Import rejects that.
    const std::string unit = m_unit ? m_unit->GetShortName() : std::string();
    // Every key is written, also after a failed one.
    int ok = IniExport(file, s, "Rect", sides, 4) != 0;
    // The &= evaluates its right side whatever ok holds; with && a failed key would skip the later
    // ones.
    ok &= IniExport(file, s, "devID", m_devID) != 0;
    ok &= IniExport(file, s, "chnID", m_chnID) != 0;
    ok &= IniExport(file, s, "ShowRangeMin", m_showRange.Min()) != 0;
    ok &= IniExport(file, s, "ShowRangeMax", m_showRange.Max()) != 0;
    ok &= IniExport(file, s, "Unit", unit) != 0;
    ok &= IniExport(file, s, "DisplayType", m_displayType) != 0;
    return ok != 0;
}

bool DsplElemProxy::Import(const std::string& fileName, int n)
{
    LogMsgLn("Start of BOOL DsplElemProxy::Import(...)\n");
    const std::string section = SectionName(n);
    const char* file = fileName.c_str();
    const char* s = section.c_str();

    int32_t sides[4];
    IniImport(file, s, "Rect", sides, 4, kMissing);
    // One side of -1 is enough to refuse the section, while another value out of range, such as
    // -5, passes and is clamped to 0 below.
    if (std::find(std::begin(sides), std::end(sides), kMissing) != std::end(sides)) {
        LogMsgLn("\tWrong Rect\n");
        return false;
    }
    const CRect read(sides[0], sides[1], sides[2], sides[3]);
    m_rect = OrderedWithin(read);
    if (!(m_rect == read))
        LogMsgLn("\tRect %d,%d,%d,%d taken as %d,%d,%d,%d\n", read.left, read.top, read.right, read.bottom,
                 m_rect.left, m_rect.top, m_rect.right, m_rect.bottom);

    // Unsigned as written, so every id that is written reads back the same.
    IniImport(file, s, "devID", m_devID, kMissingId);
    if (m_devID == kMissingId) {
        LogMsgLn("\tWrong devID\n");
        return false;
    }

    // Read into a local first, so a missing id leaves m_chnID as it was.
    uint32_t chnId = 0;
    IniImport(file, s, "chnID", chnId, kMissingId);
    if (chnId == kMissingId) {
        LogMsgLn("\tWrong chnID\n");
        return false;
    }
    m_chnID = chnId;

    double min = 0.0;
    double max = 0.0;
    IniImport(file, s, "ShowRangeMin", min, 0.0);
    IniImport(file, s, "ShowRangeMax", max, 0.0);
    // Two missing limits both read as 0 and are refused here, as are two equal infinities. NaN
    // never equals anything, so it gets past this test and is caught by isfinite below, which
    // leaves m_showRange unchanged.
    if (min == max) {
        LogMsgLn("\tshowRangeMin==showRangeMax\n");
        return false;
    }
    m_hasShowRange = std::isfinite(min) && std::isfinite(max);
    if (m_hasShowRange)
        m_showRange = VkRange(min, max);
    else
        LogMsgLn("\tShowRange %g..%g not finite, left to the channel\n", min, max);

    std::string unit;
    IniImport(file, s, "Unit", unit, std::string());
    if (unit.empty()) {
        LogMsgLn("\tunitStr empty\n");
        return false;
    }
    m_unitName = unit;

    // 0 stands for a missing key, so a stored 0 is refused as well.
    int32_t displayType = 0;
    IniImport(file, s, "DisplayType", displayType, 0);
    if (displayType == 0) {
        LogMsgLn("\tillegal displayType\n");
        return false;
    }
    m_displayType = displayType;
    return true;
}
