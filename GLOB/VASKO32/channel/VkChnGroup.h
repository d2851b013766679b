#pragma once

#include "PLATFORM/Export.h"
#include "VASKO32/channel/VkChannel.h"

#include <vector>

class RbUpdateEvaluator;

// Stands for several channels of one quantity and connects them all to one
// evaluator, each under the link id computed from its measurement id. The
// channels are not owned; the group's quantity is its own copy.
class ZEB_EXPORT VkChnGroup : public VkChannel {
    ZEB_DECLARE_CLASS(VkChnGroup)
public:
    // The group copies the quantity's record id and power-factor flag; the
    // given quantity stays the caller's.
    VkChnGroup(const VkQuantity* quantity, VkRange range);

    // The first channel added gives the group its range.
    void AddChn(VkChannel* channel);
    VkChannel* GetFirstChn() const;

    // All of the first channel; 0, "???" and 0 for an empty group.
    uint32_t GetID() const override;
    std::string GetExtraQuantity() const override;
    uint32_t GetValueType() const override;
    // The long name, a blank, then "???" for an empty group, nothing when the
    // first channel's link ids carry a sub-index, else its extra quantity.
    std::string Description() const override;

    // Links every channel to the evaluator: each of its values then reaches
    // the evaluator as OnUpdateReceived(link id, channel, 1).
    void AddAllSender(RbUpdateEvaluator* evaluator);

private:
    std::vector<VkChannel*> m_channels;
};
