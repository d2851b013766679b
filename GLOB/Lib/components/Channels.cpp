/*
 * Creates a channel from its spec; without a factory, a list or a channel from the factory, the
 * list stays as it was.
 */
#include "Lib/components/Channels.h"

#include "VASKO32/channel/VkChannel.h"
#include "VASKO32/quantity/VkQuantity.h"

namespace korqdev {

void AppendChannel(ChannelFactory factory, ChannelList* list, const ChannelSpec& spec)
{
    if (!factory || !list)
        return;
    VkChannel* channel = factory();
    if (!channel)
        return;
    // Appended before it is set up, so the list owns it from here on.
    list->push_back(channel);
    channel->SetID(spec.id);
    channel->SetQuantity(new VkQuantity(spec.quantityId, spec.powerFactor));
    channel->SetExtraQuantity(spec.extraQuantity);
    channel->SetRange(spec.min, spec.max);
    channel->SetAverageTime(spec.averageTime);
}

}  // namespace korqdev
