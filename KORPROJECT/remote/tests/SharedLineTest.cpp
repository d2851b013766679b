// Two devices on one serial line, answered by one recorder (addresses 3 and
// 4): a transfer fetches from both while remote callers read their states.
// Each exchange with a device holds the line from its login to its end, so
// the recorder never sees one broken into by another.

#include "RemoteProject.h"

#include "Lib/conncfg/ConnectionCfg.h"
#include "Lib/device/KorDevice.h"
#include "PLATFORM/testing/TimeScale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <vector>

using namespace remotetest;

namespace sharedlinetest {

constexpr int kSharedCom = 9;
constexpr int kRecords = 200;

sim::RecorderConfig RecorderAt3And4()
{
    sim::RecorderConfig config = cmdtest::RecorderAt3();
    config.moreAddresses = {4};
    return config;
}

class SharedLineTest : public RemoteProject {
protected:
    SharedLineTest()
    {
        recorder.Start(pty.Master());
        cmdtest::MapComPort(kSharedCom, pty.SlavePath());
        recorder.WithDevice([](sim::RecorderDevice& d) { d.StoreRecords(cmdtest::NumberedRecords(1, kRecords)); });
        // A slow recorder: the two runs of the transfer overlap.
        recorder.SetFaults({.answerDelayMs = 10});
        for (const int address : {3, 4}) {
            NvDevice& node = AddDeviceOnPort(*master, "Ger\xE4t " + std::to_string(address), kSharedCom);
            node.GetDevice()->GetConnectionCfg()->SetAddress(address);
            nodes.push_back(&node);
        }
    }
    ~SharedLineTest() override
    {
        master.reset();  // its devices let the line go before the recorder ends
        recorder.Stop();
    }

    bool TransferRuns() const
    {
        return std::any_of(nodes.begin(), nodes.end(),
                           [](NvDevice* node) { return node->GetDevice()->GetConnectionCfg()->TransferRunning(); });
    }

    plat::testing::PtyPair pty;
    sim::SimRecorder recorder{RecorderAt3And4()};
    std::vector<NvDevice*> nodes;
};

TEST_F(SharedLineTest, ATransferAndStateReadsTakeTurnsOnTheLine)
{
    MakeProjectFolder();
    // Read once before: a 522 that meets a run answers what was read.
    for (NvDevice* node : nodes)
        ASSERT_EQ(Run(522, U32(node->GetId())).result, 0u);
    ASSERT_EQ(Run(515, {}).result, 0u);
    std::map<uint32_t, int> results;  // of the 522s, counted
    const auto deadline = std::chrono::steady_clock::now() + plat::testing::Scaled(std::chrono::seconds(30));
    do {
        for (NvDevice* node : nodes)
            ++results[Run(522, U32(node->GetId())).result];
    } while (TransferRuns() && std::chrono::steady_clock::now() < deadline);
    WaitForTransfers();

    EXPECT_EQ(results.size(), 1u) << "a 522 failed 0x" << std::hex << results.rbegin()->first;
    EXPECT_EQ(results.begin()->first, 0u);
    EXPECT_EQ(recorder.OutOfTurnRequests(), 0u);
    std::vector<int> stored;
    for (NvDevice* node : nodes) {
        EXPECT_EQ(node->GetDevice()->GetTransferResult(), 0u) << node->GetName();
        const std::vector<int> numbers = cmdtest::StoredNumbers(master->GetCurrentDataFolder() + "/DEV" +
                                                                std::to_string(node->GetId()) + "DATA.kqv");
        stored.insert(stored.end(), numbers.begin(), numbers.end());
    }
    std::sort(stored.begin(), stored.end());
    EXPECT_EQ(stored, cmdtest::Numbers(1, kRecords)) << "each record stored once";
    EXPECT_EQ(Run(516, {}).result, 0u);
}

}  // namespace sharedlinetest
