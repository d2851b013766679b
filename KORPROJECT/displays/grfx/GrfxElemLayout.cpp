// The element's section of a layout file.
#include "KORPROJECT/displays/DsplElemProxy.h"
#include "KORPROJECT/displays/grfx/ClientPoints.h"
#include "KORPROJECT/displays/grfx/DisplayDevice.h"
#include "KORPROJECT/displays/grfx/DisplayStrings.h"
#include "KORPROJECT/displays/grfx/GrfxElem.h"
#include "KORPROJECT/displays/grfx/QuantityUnits.h"
#include "PLATFORM/dialogs/MessageBox.h"
#include "VASKO32/channel/VkChnGroup.h"
#include "VASKO32/device/VkDeviceMgr.h"
#include "VASKO32/quantity/RbUnit.h"
#include "VASKO32/quantity/VkQuantity.h"
#include "WVS/log/Log.h"

using zebutil::LogMsg;
using zebutil::LogMsgLn;

namespace {

// The first group with the id wins; a null device gives null, so Import treats it like a missing
// channel.
VkChnGroup* FindGroup(DisplayDevice* device, uint32_t channelId)
{
    if (!device) return nullptr;
    for (VkChnGroup* group : device->GetChannelList())
        if (group->GetID() == channelId) return group;
    return nullptr;
}

// What a layout left unusable becomes what a new indicator of the channel
// gets: its default size, the channel's range in the unit shown.
void CompleteFromChannel(DsplElemProxy& proxy, const VkChnGroup& group)
{
    CRect rect;
    proxy.GetRect(rect);
    // A kind without a default size keeps its empty rectangle.
    if (rect.IsRectEmpty() && DefaultIndicatorRect(proxy.GetDisplayKind(), rect)) {
        LogMsgLn("\tEmpty Rect: indicator of channel %u at its default size\n", group.GetID());
        proxy.SetRect(rect.left, rect.top, rect.right, rect.bottom);
    }
    if (!proxy.HasShowRange()) {
        const VkRange si = group.GetRange();
        const RbUnit* unit = proxy.GetUnit();
        // The channel's range is in SI units. With a unit of 1000 base units, 0 to 5000 becomes 0
        // to 5; without a unit the SI numbers stay.
        proxy.SetShowRange(unit ? VkRange(unit->FromSi(si.Min()), unit->FromSi(si.Max())) : si);
    }
}

}  // namespace

// A section that cannot be read, an unknown device and a missing channel all end in false before
// BindChannel, so the element stays unbound. Of these, only the missing channel brings up the
// message box here.
bool GrfxElem::Import(const std::string& path, int n, VkDeviceMgr* deviceMgr)
{
    auto proxy = std::make_unique<DsplElemProxy>();
    if (!proxy->Import(path, n)) return false;
    VkDevice* device = deviceMgr->GetDevice(proxy->GetDevId());
    if (!device) return false;
    DisplayDevice* shown = DisplayDeviceOf(device);
    const std::string description = shown ? shown->GetDescription() : std::string();
    LogMsg("\tGer\xE4t [%s] gefunden\n", description.c_str());
    VkChnGroup* group = FindGroup(shown, proxy->GetChnId());
    if (!group) {
        LogMsg("\tGer\xE4t[%s]:Kanal[%ul] NICHT gefunden\n", description.c_str(), proxy->GetChnId());
        AfxMessageBox(grfx::LoadString(grfx::kStrLayoutIncomplete), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // Kind and unit must be set before CompleteFromChannel, which picks the default size by kind
    // and converts the range with the unit. The kind comes from the channel, replacing whatever
    // the description held.
    proxy->SetDisplayKind(static_cast<int32_t>(group->GetValueType()));
    proxy->SetUnitPtr(UnitByShortName(group->GetQuantity(), proxy->GetUnitName()));
    CompleteFromChannel(*proxy, *group);
    BindChannel(group, std::move(proxy), false);
    return true;
}

// Needs a bound element. Its pixel rectangle is taken only once the element is created; before
// that the description keeps the rectangle it has.
bool GrfxElem::Export(DsplCpst* manager, const std::string& path, int n)
{
    if (IsCreated()) {
        // Clamped to the display: an element sized past its edge would be
        // written with a side that reads back as missing.
        const QPoint at = MapClientPoint(this, -ClientOrigin(this), manager);
        // An element at 20, 30 that is 160 wide and 120 high gives 20, 30, 180, 150.
        const CRect pixels(at.x(), at.y(), at.x() + width(), at.y() + height());
        m_proxy->SetRectFromPixels(manager->ClientRect(), pixels);
    }
    m_proxy->SetChnId(m_group->GetID());
    if (!m_proxy->GetUnit() && m_group->GetQuantity()) m_proxy->SetUnitPtr(m_group->GetQuantity()->GetCurrentUnit());
    return m_proxy->Export(path, n);
}
