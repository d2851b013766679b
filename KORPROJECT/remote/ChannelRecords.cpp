/*
 * Turns a channel into one fixed-size record of a reply. AppendChannelRecord makes a quantity from
 * the channel's id, builds the texts and the unit from it and takes the key from
 * MakeChannelKeyName. The fields are appended in one chain that stops at the first failure, so
 * their order there is the layout of the record.
 */
#include "KORPROJECT/remote/ChannelRecords.h"

#include "KORPROJECT/remote/RequestPacket.h"
#include "VASKO32/channel/VkChannel.h"
#include "VASKO32/quantity/RbUnit.h"
#include "VASKO32/quantity/VkQuantity.h"
#include "VASKO32/result/VkResultValue.h"
#include "WVS/memory/GlbMem.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <memory>

namespace remote {

namespace {

// With the id and two range values of 4 bytes each, the widths give 4 + 32 + 9 + 64 + 4 + 4 + 16 =
// 133, which kChannelRecordSize must match.
constexpr uint32_t kLongTextField = 32;
constexpr uint32_t kShortTextField = 9;
constexpr uint32_t kKeyField = 64;
constexpr uint32_t kUnitField = 16;
constexpr uint32_t kFirstEventType = 1000;

// Harmonic types join quantity and extra text without a blank.
bool IsHarmonicType(uint32_t type)
{
    return (type >= 500 && type <= 502) || (type >= 510 && type <= 512);
}

bool AppendF32(CGlbMem& block, double value)
{
    // The value is narrowed to a float and its bits are sent unchanged: 1.0 goes out as
    // 0x3F800000.
    return AppendU32(block, std::bit_cast<uint32_t>(static_cast<float>(value)));
}

}  // namespace

std::string MakeChannelKeyName(uint32_t size, uint32_t channelId)
{
    VkResultValue value(channelId);
    std::string key = value.GetStrChar(5);
    if (const std::string text = value.GetStrChar(2); !text.empty())
        key += "_" + text;
    if (std::string text = value.GetStrChar(0); !text.empty()) {
        text.resize(std::min<size_t>(text.size(), 3));
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::toupper(c)); });
        key += "_" + text;
    }
    if (const std::string text = value.GetStrChar(1); !text.empty())
        key += "_" + text;
    // The type is the upper half of the id: 0x03E80000 has type 1000 and ends in "_DIST",
    // 0x03E70000 has 999 and ends in "_CONT".
    key += (channelId >> 16) >= kFirstEventType ? "_DIST" : "_CONT";
    // The size counts a closing zero, so 64 leaves 63 characters. A size of 0 is caught because 0
    // - 1 would wrap to a huge length.
    key.resize(std::min<size_t>(key.size(), size > 0 ? size - 1 : 0));
    return key;
}

bool AppendChannelRecord(CGlbMem& reply, const VkChannel& channel)
{
    const uint32_t id = channel.GetID();
    const std::unique_ptr<VkQuantity> quantity(VkResultValue(id).MakeQuantity());
    const std::string extra = channel.GetExtraQuantity();
    const std::string longText = (quantity ? quantity->GetLongName() : std::string()) + " " + extra;
    const std::string shortText =
        (quantity ? quantity->GetShortName() : std::string()) + (IsHarmonicType(id >> 16) ? "" : " ") + extra;
    const RbUnit* unit = quantity ? quantity->GetSiUnit() : nullptr;
    const VkRange range = channel.GetRange();
    return AppendU32(reply, id) && AppendTextField(reply, longText.c_str(), kLongTextField) &&
           AppendTextField(reply, shortText.c_str(), kShortTextField) &&
           AppendTextField(reply, MakeChannelKeyName(kKeyField, id).c_str(), kKeyField) &&
           AppendF32(reply, range.Min()) && AppendF32(reply, range.Max()) &&
           AppendTextField(reply, unit ? unit->GetShortName().c_str() : "", kUnitField);
}

}  // namespace remote
