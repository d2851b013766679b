// The server gives back the memory of a load once it rests: a burst of
// large requests and replies between many callers and a shared application
// leaves no more than a resting server's share resident.
#include "CommSrvTestSupport.h"
#include "SharedApp.h"

#include "COMM/core/CommResults.h"
#include "PLATFORM/testing/ResidentMemory.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>
#include <vector>

using namespace srvtest;

namespace {

constexpr int kCallers = 8;
constexpr size_t kLarge = 8000000;
// A resting server with this process's clients gone.
constexpr uint64_t kRestingBound = 64 << 20;
// The housekeeping's period, and room for a loaded machine.
constexpr int kRestWithinMs = 60000 + 15000;

}  // namespace

class MemoryAtRestTest : public InProcessServerTest {};

TEST_F(MemoryAtRestTest, TheMemoryOfABurstOfLargeRequestsIsGivenBackAtRest)
{
    uint64_t peak = 0;
    {
        SharedApp app;
        ASSERT_TRUE(app.Shared());
        std::vector<std::future<int>> callers;
        for (int c = 0; c < kCallers; ++c)
            callers.push_back(std::async(std::launch::async, [] {
                Client caller;
                if (!caller.conn)
                    return 0;
                std::string asking = SharedApp::Asking(kLarge);
                asking.resize(kLarge, ' ');
                CommResTp res;
                return int(caller.conn->DoSWDevJob(asking.data(), DWORD(asking.size()), res, 30000, nullptr,
                                                   SharedApp::kTarget, 0, -1) == comm::kOk &&
                           res.m_Reply.GetSize() == kLarge);
            }));
        // What the load did is not judged here: only what it leaves behind.
        int answered = 0;
        for (auto& c : callers) {
            answered += c.get();
            peak = std::max(peak, plat::testing::HeldBytes());
        }
        ASSERT_GT(answered, 0) << "no large request was answered: there was no load";
    }
    uint64_t held = plat::testing::HeldBytes();
    EXPECT_TRUE(Eventually([&] { return (held = plat::testing::HeldBytes()) < kRestingBound; }, kRestWithinMs))
        << (held >> 20) << " MiB held at rest, " << (peak >> 20) << " MiB at the load's end";
    RecordProperty("PeakHeldMiB", int(peak >> 20));
    RecordProperty("RestingHeldMiB", int(held >> 20));
}
