/*
 * Turns a fixed table of channels and rectangles into a layout file. WriteLayout deletes the old
 * file, looks each channel up in the device, fills a proxy from the group it finds and exports
 * that under a running index. The count goes in last, once the index has become the number of
 * indicators written.
 */
#include "KORPROJECT/tools/korq-demo/DemoLayout.h"

#include "KORPROJECT/displays/DsplElemProxy.h"
#include "Lib/device/KorDevice.h"
#include "VASKO32/channel/VkChnGroup.h"
#include "VASKO32/ini/TypedIni.h"
#include "VASKO32/quantity/VkQuantity.h"

#include <cstdio>
#include <filesystem>

namespace korqdemo {
namespace {

// The indicator display's file: the count, then one section per indicator.
constexpr const char* kIndicatorsSection = "Indicators";
constexpr const char* kCountKey = "NbOfIndicators";

// The index must stay below 65536, or it would run into the type's bits: type 500 with index 1
// gives 0x01F40001.
constexpr uint32_t ChannelKey(uint32_t type, uint32_t index) { return type << 16 | index; }

struct Indicator {
    uint32_t channel;
    CRect rect;  // thousandths of the display
};

const Indicator kIndicators[] = {
    {ChannelKey(400, 0), {0, 0, 333, 500}},
    {ChannelKey(400, 1), {333, 0, 666, 500}},
    {ChannelKey(400, 2), {666, 0, 1000, 500}},
    {ChannelKey(500, 1), {0, 500, 1000, 1000}},
};

VkChnGroup* FindGroup(KorDevice& device, uint32_t channel)
{
    // Compares the group's own ID, not the list's key; the first match wins.
    for (const auto& [key, group] : *device.GetChannelList())
        if (group->GetID() == channel) return group;
    return nullptr;
}

}  // namespace

bool WriteLayout(KorDevice& device, uint32_t deviceId, const std::string& path, std::string& error)
{
    std::error_code removed;
    std::filesystem::remove(path, removed);  // no sections of an older layout stay
    int n = 0;
    for (const Indicator& indicator : kIndicators) {
        VkChnGroup* group = FindGroup(device, indicator.channel);
        VkQuantity* quantity = group ? group->GetQuantity() : nullptr;
        // A missing group, quantity or unit gives the same message, as the proxy below is filled
        // from all three.
        if (!quantity || !quantity->GetCurrentUnit()) {
            char text[64];
            std::snprintf(text, sizeof text, "the device has no channel 0x%08X", unsigned(indicator.channel));
            error = text;
            return false;
        }
        DsplElemProxy proxy;
        proxy.SetRect(indicator.rect.left, indicator.rect.top, indicator.rect.right, indicator.rect.bottom);
        proxy.SetDevId(deviceId);
        proxy.SetChnId(group->GetID());
        proxy.SetShowRange(group->GetRange());
        proxy.SetUnitPtr(quantity->GetCurrentUnit());
        proxy.SetDisplayKind(int32_t(group->GetValueType()));
        // The indices run from 0 to 3 in the table's order, so n is 4 when the count is written.
        if (!proxy.Export(path, n++)) {
            error = "cannot write " + path;
            return false;
        }
    }
    if (!IniExport(path.c_str(), kIndicatorsSection, kCountKey, int32_t(n))) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace korqdemo
