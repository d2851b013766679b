/*
 * Gathers several channels behind one channel object. Id, extra quantity and value type are read
 * from the first channel added, while AddAllSender links the sender of each channel to an
 * evaluator. The pointers in m_channels are not owned, so the channels must outlive their use
 * through the group.
 */
#include "VASKO32/channel/VkChnGroup.h"

#include "VASKO32/channel/LinkId.h"
#include "VASKO32/log/Log.h"
#include "VASKO32/quantity/VkQuantity.h"
#include "VASKO32/update/LogAddress.h"
#include "VASKO32/update/RbUpdateEvaluator.h"

ZEB_IMPLEMENT_DYNAMIC(VkChnGroup, VkChannel)

namespace {

constexpr const char* kUnknown = "???";
constexpr uint32_t kSubIndexBits = 0x3F0000;  // bits 16-21 of a packed id

// The base class takes ownership of the result; a null quantity stays null.
VkQuantity* CopyOf(const VkQuantity* quantity)
{
    return quantity ? new VkQuantity(quantity->GetResID(), quantity->IsPowerFactor()) : nullptr;
}

}  // namespace

VkChnGroup::VkChnGroup(const VkQuantity* quantity, VkRange range)
    : VkChannel(CopyOf(quantity), range)
{
}

// The channel must not be null: the first is dereferenced here, later ones in AddAllSender.
void VkChnGroup::AddChn(VkChannel* channel)
{
    if (m_channels.empty())
        SetRange(channel->GetRange());
    m_channels.push_back(channel);
}

VkChannel* VkChnGroup::GetFirstChn() const
{
    return m_channels.empty() ? nullptr : m_channels.front();
}

uint32_t VkChnGroup::GetID() const
{
    return m_channels.empty() ? 0 : m_channels.front()->GetID();
}

std::string VkChnGroup::GetExtraQuantity() const
{
    return m_channels.empty() ? kUnknown : m_channels.front()->GetExtraQuantity();
}

uint32_t VkChnGroup::GetValueType() const
{
    return m_channels.empty() ? 0 : m_channels.front()->GetValueType();
}

std::string VkChnGroup::Description() const
{
    // A remapped id of 0x050000 has sub-index 5, so neither branch applies, the suffix stays empty
    // and the text ends in the blank.
    std::string suffix;
    if (m_channels.empty())
        suffix = kUnknown;
    else if ((fnReMapID(m_channels.front()->GetID()) & kSubIndexBits) == 0)
        suffix = m_channels.front()->GetExtraQuantity();
    return VkChannel::Description() + " " + suffix;
}

void VkChnGroup::AddAllSender(RbUpdateEvaluator* evaluator)
{
    vasko32::LogMsgLn("Add Sender of %s", Description().c_str());
    for (VkChannel* channel : m_channels) {
        const int linkId = channel->GetLinkID(fnReMapID(channel->GetID()));
        vasko32::LogMsg("%" PRIxPTR ",", vasko32::detail::LogAddress(channel->GetUpdSnd()));
        evaluator->CreateUpdateLink(linkId, channel->GetUpdSnd());
        vasko32::LogMsg("%d,", linkId);
    }
    vasko32::LogMsgLn("%s", "");
}
