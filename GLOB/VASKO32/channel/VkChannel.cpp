/*
 * Holds a channel's current and previous value, checks the timestamps of incoming values and
 * reports each new value to its listeners. Data enters through SetDataById or SetData. Irregular
 * timestamps are only logged; the value is stored all the same.
 */
#include "VASKO32/channel/VkChannel.h"

#include "VASKO32/channel/MeasurementId.h"
#include "VASKO32/log/Log.h"
#include "VASKO32/quantity/VkQuantity.h"
#include "VASKO32/update/RbUpdateSender.h"

#include <cstdio>

ZEB_IMPLEMENT_DYNAMIC(VkChannel, RbUpdateGenerator)

namespace {

using vasko32::kVariantOffset;
using vasko32::TypeCode;

constexpr int kUpdateNewValue = 1;

// "%Y %m %d %H:%M:%S" of the time's UTC fields.
std::string LogTimeText(const VkTime& time)
{
    char text[32];
    std::snprintf(text, sizeof text, "%d %02d %02d %02d:%02d:%02d", 1900 + time.GetYear(),
                  time.GetMonth(), time.GetDay(), time.GetHour(), time.GetMin(), time.GetSec());
    return text;
}

}  // namespace

VkChannel::VkChannel(VkQuantity* quantity, VkRange range) : m_quantity(quantity), m_range(range)
{
}

VkChannel::~VkChannel() = default;

uint32_t VkChannel::GetValueType() const
{
    uint32_t type = TypeCode(GetID());
    // Here 1000 itself counts as a variant and becomes 0, giving 1; 1441 becomes 441 and gives 5.
    if (type >= kVariantOffset)
        type -= kVariantOffset;
    if (type >= 500)
        return 3;
    if (type >= 440 && type <= 442)
        return 5;
    return 1;
}

std::string VkChannel::Description() const
{
    return m_quantity ? m_quantity->GetLongName() : std::string();
}

void VkChannel::SetQuantity(VkQuantity* quantity)
{
    // The channel owns the quantity; resetting to the pointer already held would delete the object
    // in use.
    if (quantity != m_quantity.get())
        m_quantity.reset(quantity);
}

void VkChannel::SetRange(double min, double max)
{
    m_range = VkRange(min, max);
}

void VkChannel::SetRange(const VkRange& range)
{
    m_range = range;
}

int VkChannel::SetDataById(uint32_t id, const VkValue& value)
{
    if (id != m_id)
        return 0;
    SetData(value);
    return 1;
}

void VkChannel::SetData(const VkValue& value)
{
    // The check must come first, as it compares with m_previousValue. That field changes only
    // after the report, so during the report the old and new values are both available.
    CheckTimestamp(value.GetTimestamp());
    m_value = value;
    GetUpdSnd()->ReportUpdate(kUpdateNewValue);
    m_previousValue = value;
}

void VkChannel::CheckTimestamp(const VkTime& time)
{
    const VkTime zero(0, 0);
    const VkTime& previous = m_previousValue.GetTimestamp();
    // Variants skip the interval check but not the order check below. The first forward step fixes
    // the interval: after values at 0, 10 and 20 seconds, one at 40 is logged as a gap.
    if (TypeCode(m_id) < kVariantOffset) {
        if (m_interval == zero) {
            // Only a step forward teaches the interval: a step back would wrap
            // the difference and hide every later gap.
            if (previous != zero && time > previous)
                m_interval = time - previous;
        } else if (m_interval < time - previous) {
            vasko32::LogMsgLn("Unexpected MeasValue (Missing values / timestamps) before %s",
                              LogTimeText(time).c_str());
        }
    }
    if (time < previous)
        vasko32::LogMsgLn("Unexpected MeasValue (Timestamp out of order) with %s",
                          LogTimeText(time).c_str());
}

uint16_t VkChannel::GetLinkID(uint32_t packedId)
{
    const uint32_t g = (packedId >> 16) & 0x3F;
    const uint32_t f = (packedId >> 2) & 0x3;
    const uint32_t e = (packedId >> 4) & 0x7;
    // Type 501 with index 87, packed by fnReMapID, has g = 87 mod 41 = 5, f = 87 div 41 = 2 and e
    // = 1, giving 5 + 80 + 120 = 205. When g is 0, f alone is the result.
    return static_cast<uint16_t>(g != 0 ? g + 40 * f + 120 * e : f);
}
