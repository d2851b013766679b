#include "KORPROJECT/displays/grfx/DisplayDevice.h"
#include "Lib/conncfg/KorQDevConnectionmanager.h"
#include "Lib/device/KorDevice.h"
#include "VASKO32/channel/VkChnGroup.h"

#include <gtest/gtest.h>

namespace {

// A recorder of the device library shows its own description, groups and status sender.
void ExpectRecordersOwnAnswers(KorDevice& recorder)
{
    DisplayDevice* shown = DisplayDeviceOf(&recorder);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(DisplayDeviceOf(&recorder), shown) << "one view per device";
    EXPECT_EQ(shown->GetDescription(), recorder.GetDescription());
    EXPECT_EQ(shown->GetStatusPublisher(), recorder.GetStatusPublisher());

    const std::vector<VkChnGroup*> groups = shown->GetChannelList();
    ASSERT_EQ(groups.size(), recorder.GetChannelList()->size());
    auto group = groups.begin();
    for (const auto& [key, owned] : *recorder.GetChannelList())
        EXPECT_EQ(*group++, owned) << "in the order of the channel map";
}

TEST(RecorderDisplay, ShowsTheRecordersOwnAnswers)
{
    {
        KorDevice recorder;
        ExpectRecordersOwnAnswers(recorder);
    }
    CKorQDevConnectionmanager::CleanUp(true);  // as the device manager ends, after its devices
    EXPECT_EQ(DisplayDeviceOf(nullptr), nullptr);
}

}  // namespace
