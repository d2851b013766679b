// The server gives back the memory of a load once it rests: a burst of
// large requests and replies between many callers and a shared application
// leaves no more than a resting server's share resident; a crowd of callers
// that went leaves little, even while an application stays.
#include "CommSrvTestSupport.h"
#include "SharedApp.h"

#include "COMM/core/CommResults.h"
#include "PLATFORM/testing/ResidentMemory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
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
constexpr int kCrowd = 200;
constexpr size_t kCrowdAsks = 16000;
// Far less than the housekeeping's period: the crowd's going is what counts.
constexpr int kCrowdGoneWithinMs = 5000;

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

TEST_F(MemoryAtRestTest, TheMemoryOfACrowdThatWentIsGivenBackWhileAnApplicationStays)
{
    SharedApp app;
    ASSERT_TRUE(app.Shared());
    const uint64_t before = plat::testing::HeldBytes();
    uint64_t crowd = 0;
    {
        std::vector<std::unique_ptr<Client>> callers;
        for (int c = 0; c < kCrowd; ++c) {
            auto& caller = *callers.emplace_back(std::make_unique<Client>());
            ASSERT_NE(caller.conn, nullptr) << "caller " << c;
            CommResTp res;
            ASSERT_EQ(caller.conn->DoSWDevJob(SharedApp::Asking(kCrowdAsks).data(),
                                              DWORD(SharedApp::Asking(kCrowdAsks).size()), res, 30000, nullptr,
                                              SharedApp::kTarget, 0, -1),
                      comm::kOk);
        }
        crowd = plat::testing::HeldBytes();
    }
    ASSERT_GT(crowd, before + (8 << 20)) << "the crowd took too little to judge its going: " << (int64_t(crowd - before) >> 20) << " MiB";
    // The application's line stays: the server is not at rest, only the crowd went.
    uint64_t now = crowd;
    EXPECT_TRUE(Eventually([&] { return (now = plat::testing::HeldBytes()) < before + (crowd - before) / 4; },
                           kCrowdGoneWithinMs))
        << ((crowd - before) >> 20) << " MiB taken by the crowd, " << (int64_t(now - before) >> 20)
        << " MiB still held after it went";
    RecordProperty("CrowdHeldMiB", int((crowd - before) >> 20));
}

namespace {

// A give-back that takes as long as the test holds it.
class HeldGiveBack {
public:
    void operator()()
    {
        std::unique_lock<std::mutex> lock(m_lock);
        ++m_started;
        m_changed.notify_all();
        m_changed.wait_for(lock, std::chrono::milliseconds(kHeldAtMostMs), [this] { return m_released; });
    }
    bool Started(int ms)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_started != 0; });
    }
    void Release()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_released = true;
        m_changed.notify_all();
    }

private:
    static constexpr int kHeldAtMostMs = 60000;
    std::mutex m_lock;
    std::condition_variable m_changed;
    int m_started = 0;
    bool m_released = false;
};

constexpr int kLeavingCrowd = 32;

}  // namespace

class GiveBackAsideTest : public ServerEnvTest {
protected:
    void SetUp() override
    {
        HoldServicePort();
        server.Start();
    }
    void TearDown() override { giveBack.Release(); }

    HeldGiveBack giveBack;
    commsrv::CSrvThread server{true, [this] { giveBack(); }};
};

// A give-back of a large heap takes seconds on a busy machine: clients,
// new ones first, are served meanwhile.
TEST_F(GiveBackAsideTest, ANewClientIsServedWhileTheMemoryOfACrowdThatWentIsGivenBack)
{
    {
        std::vector<std::unique_ptr<Client>> crowd;
        for (int c = 0; c < kLeavingCrowd; ++c) {
            auto& caller = *crowd.emplace_back(std::make_unique<Client>());
            ASSERT_NE(caller.conn, nullptr) << "caller " << c;
            ASSERT_EQ(caller.conn->RedirSrv_ReportAliveState(), comm::kOk);
        }
    }
    ASSERT_TRUE(giveBack.Started(30000)) << "the crowd's going asked for no give-back";
    auto answered = std::async(std::launch::async, [] {
        Client newcomer;
        return newcomer.conn ? newcomer.conn->RedirSrv_ReportAliveState() : DWORD(-1);
    });
    ASSERT_EQ(answered.wait_for(std::chrono::seconds(20)), std::future_status::ready)
        << "the new client waits for the give-back";
    EXPECT_EQ(answered.get(), comm::kOk);
}
