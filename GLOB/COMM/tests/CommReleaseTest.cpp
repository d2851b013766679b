// The library's release at shutdown, each case in a process of its own: the
// release is once per process and the modem manager does not start again.
#include "ModemTestSupport.h"
#include "OwnProcess.h"
#include "ProfiBusSim.h"

#include "COMM/core/CommResults.h"
#include "COMM/ports/CommRelease.h"
#include "COMM/ports/Port.h"
#include "COMM/ports/ProfiBusDPV1Port.h"
#include "COMM/ports/ProfiBusWaits.h"
#include "COMM/ports/TAPIPort.h"
#include "PLATFORM/testing/ScopedEnv.h"
#include "PLATFORM/testing/TempDir.h"
#include "PLATFORM/testing/ThreadCpu.h"
#include "PLATFORM/testing/TimeScale.h"
#include "SIM/modem/ModemOnPty.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <set>
#include <thread>

using namespace comm;
using namespace commtest;

namespace {

std::set<int> Threads()
{
    std::set<int> ids;
    for (const auto& [id, ms] : plat::testing::ThreadCpuMs())
        ids.insert(id);
    return ids;
}

// A joined thread is listed until the kernel has reaped it, a moment after
// the join returned: a busy machine shows that moment.
bool ThreadGoneWithin(int id, std::chrono::milliseconds bound)
{
    const auto end = std::chrono::steady_clock::now() + bound;
    while (Threads().count(id)) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

std::unique_ptr<CPort> MakePort(const char* name, const char* config)
{
    CPort* port = nullptr;
    EXPECT_EQ(CPort::CreateAndInitPort(name, config, port), kOk) << name << " " << config;
    return std::unique_ptr<CPort>(port);
}

void ReleaseAfterUse()
{
    ProfiBusWaits().activationMs = 300;
    SimDPLib dp;
    SimDPC2Lib dpc2;
    dp.set_bus(1, 2, 93750);
    dpc2.add_slave(1, 10);
    plat::testing::TempDir keys;
    plat::testing::ScopedEnv registry("ZEB_REGISTRY_DIR", keys.Path());
    sim::ModemOnPty modem(50);
    WriteModemKeys(0, "Sim Modem", modem.SlavePath());

    const std::set<int> before = Threads();
    ASSERT_EQ(CTAPIPort::InitTAPIApp(), kOk);
    std::set<int> managerThread;
    for (int id : Threads())
        if (!before.count(id))
            managerThread.insert(id);
    ASSERT_EQ(managerThread.size(), 1u);

    {
        auto dpv1 = MakePort("ProfibusDPV1", "BoardNr=1");
        auto dpv1Other = MakePort("ProfibusDPV1", "BoardNr=2");
        EXPECT_EQ(dpv1->Open("10"), kOk);
        EXPECT_EQ(dpv1->Close(), kOk);
        MakePort("TAPI", "Linename=Sim Modem");
    }
    // DP ports left to the release: their boards are still claimed.
    auto dpFirst = MakePort("ProfibusDP", "BoardNr=1");
    auto dpSecond = MakePort("ProfibusDP", "BoardNr=2");
    EXPECT_EQ(dp.resets(1) + dp.resets(2) + dpc2.resets(1) + dpc2.resets(2), 0u);

    ReleaseCommAPI();
    for (uint8_t board : {1, 2}) {
        EXPECT_EQ(dp.resets(board), 1u) << int(board);
        EXPECT_EQ(dpc2.resets(board), 1u) << int(board);
    }
    EXPECT_TRUE(ThreadGoneWithin(*managerThread.begin(), plat::testing::Scaled(std::chrono::seconds(2))));

    // A second release gives back nothing, not even a board taken since.
    auto late = MakePort("ProfibusDPV1", "BoardNr=3");
    ReleaseCommAPI();
    EXPECT_EQ(dpc2.resets(3), 0u);
    EXPECT_EQ(dpc2.resets(1), 1u);
    EXPECT_EQ(dp.resets(1), 1u);
}

}  // namespace

TEST(CommReleaseTest, ResetsEveryBoardAndEndsTheModemThreadOnce)
{
    EXPECT_IN_OWN_PROCESS(ReleaseAfterUse());
}

TEST(CommReleaseTest, NothingLoadedReleasesNothing)
{
    EXPECT_IN_OWN_PROCESS({
        SimDPLib dp;
        SimDPC2Lib dpc2;
        const std::set<int> before = Threads();
        ReleaseCommAPI();
        ReleaseCommAPI();
        EXPECT_EQ(dp.resets(1), 0u);
        EXPECT_EQ(dpc2.resets(1), 0u);
        EXPECT_EQ(Threads(), before);  // nothing was started to be released
    });
}
