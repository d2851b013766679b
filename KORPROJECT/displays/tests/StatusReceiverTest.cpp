/*
 * Checks what a StatusReceiver passes on from its sender and how the two may end. Either can go
 * first: a destroyed receiver hears no more reports, and a destroyed sender takes its receiver
 * along.
 */
#include "KORPROJECT/displays/StatusReceiver.h"
#include "VASKO32/update/RbUpdateMessage.h"
#include "VASKO32/update/RbUpdateSender.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class Owner : public DeviceStatusOwner {
public:
    void OnDeviceStatus(const std::string& first, const std::string& second) override
    {
        heard.push_back(first + "|" + second);
    }
    std::vector<std::string> heard;
};

TEST(StatusReceiver, HandsStatusMessagesToItsOwner)
{
    Owner owner;
    RbUpdateSender sender(nullptr);
    {
        // This receiver lives on the stack, so the block must end it before the sender, which
        // would otherwise delete it.
        StatusReceiver receiver(&owner, &sender);
        RbUpdateMessage message;
        sender.ReportUpdate(&message);
        sender.ReportUpdate(1);  // an integer code is no status message
    }
    RbUpdateMessage message;
    sender.ReportUpdate(&message);  // the receiver is gone
    // One entry proves that neither the integer code nor the late message arrived.
    EXPECT_EQ(owner.heard, (std::vector<std::string>{"|"}));
}

TEST(StatusReceiver, GoesWithItsSender)
{
    Owner owner;
    auto sender = std::make_unique<RbUpdateSender>(nullptr);
    new StatusReceiver(&owner, sender.get());  // the sender deletes it
    sender.reset();                           // clean in the address-sanitizer build
    EXPECT_TRUE(owner.heard.empty());
}

}  // namespace
