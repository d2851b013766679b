/*
 * Sets up a complete service inside the test process: a private bus, the service object registered
 * on it, and the dispatcher that its requests reach through the GUI hand-over. Tests may add
 * handlers to the dispatcher after SetUp.
 */
#pragma once

#include "DBusTestSupport.h"
#include "KORPROJECT/remote/BasicHandlers.h"
#include "KORPROJECT/remote/RequestDispatcher.h"
#include "KORPROJECT/remote/ui/GuiHandOver.h"
#include "KORPROJECT/remote/ui/TirOLEDataTransferService.h"
#include "WVS/memory/GlbMem.h"

#include <gtest/gtest.h>

namespace remotetest {

// The automation object on a private bus, with the handlers that need no
// project and an echoing test handler.
class ServiceFixture : public ::testing::Test {
protected:
    static constexpr uint16_t kEchoCode = 551;

    void SetUp() override
    {
        remote::RegisterBasicHandlers(dispatcher);
        // Returns the request data unchanged; result 257 reports that the reply could not take it.
        dispatcher.Register(kEchoCode, 0, [](CGlbMem& request, CGlbMem& reply) {
            return reply.AddTail(&request) ? 0u : 257u;
        });
        ASSERT_TRUE(bus.Started());
        ASSERT_EQ(service.Register(remote::TirOLEDataTransferService::NameHolding::Lasting),
                  remote::TirOLEDataTransferService::Registered::Owner);
    }

    // The order matters: each initialiser uses members declared above it, and destruction runs in
    // reverse, so the service goes before its bus and dispatcher.
    remote::RequestDispatcher dispatcher;
    PrivateBus bus;
    QDBusConnection serviceBus = bus.Connect("service");
    remote::GuiHandOver handOver{dispatcher};
    remote::TirOLEDataTransferService service{handOver, serviceBus};
};

}  // namespace remotetest
