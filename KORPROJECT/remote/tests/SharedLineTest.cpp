// Two devices on one serial line, answered by one recorder (addresses 3 and
// 4): a transfer fetches from both while remote callers read their states.
// Each exchange with a device holds the line from its login to its end, so
// the recorder never sees one broken into by another.

#include "RemoteProject.h"

#include "Lib/conncfg/ConnectionCfg.h"
#include "Lib/connection/DeviceResults.h"
#include "Lib/device/HandedCommand.h"
#include "Lib/device/KorDevice.h"
#include "Lib/dialogs/MeasureDlg.h"
#include "Lib/dialogs/ModalDialog.h"
#include "Lib/status/DeviceStateDlg.h"
#include "Lib/tests/DialogScopes.h"
#include "PLATFORM/sync/Event.h"
#include "PLATFORM/testing/TimeScale.h"
#include "WVS/memory/GlbMem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <optional>
#include <thread>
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

struct DialogCommand {
    const char* dialog;
    CommCmdTp command;
    // What the user does in the window, an exchange of its own: true when it
    // reached the recorder.
    bool (*use)(CModalDialog&);
};

bool Poll(CModalDialog& shown) { return static_cast<CMeasureDlg&>(shown).Tick(); }

// The user's command with a dialog on device 3 ("Datum/Uhrzeit senden",
// identification, state, measured values, calibration, bus address,
// firmware) leaves the dialog open: neither the device nor the line is held
// meanwhile, also after a poll of the dialog's, and a remote read of device
// 4's state on a thread of its own is answered.
TEST_F(SharedLineTest, AnOpenDialogHoldsNeitherItsDeviceNorTheLine)
{
    const DialogCommand cases[] = {
        {"CSendTimeDlg", cmdSetTime, nullptr},
        {"CReadIdentificationDlg", cmdIdentification, nullptr},
        {nullptr, cmdDeviceState, nullptr},
        {"CMeasureDlg", cmdMeasuredValues, Poll},
        {"CKalibrateDlg", cmdCalibrate, nullptr},
        {"CProfiBusAdrDlg", cmdBusAddress, nullptr},
        {"CSendFirmwareDlg", cmdSendFirmware, nullptr},
    };
    KorDevice& mine = *nodes[0]->GetDevice();
    KorDevice& neighbour = *nodes[1]->GetDevice();
    for (const DialogCommand& c : cases) {
        SCOPED_TRACE(c.command);
        bool open = false, held = true, used = true;
        uint32_t read = ~0u;
        const auto whileOpen = [&] {
            open = true;
            const std::shared_ptr<DeviceTurn> line = mine.Turn().Line();
            held = mine.ExchangeRunning() || !line || line->Held();
            if (held)
                return;  // a read would wait out its bound
            korqdev::HandedCommand handed(neighbour, cmdDeviceState);
            CGlbMem text;
            std::thread reader([&] { read = handed.Execute(&text); });
            reader.join();
        };
        std::optional<devtest::ScopedView> view;
        if (c.dialog)
            view.emplace(c.dialog, [&](CModalDialog& shown) {
                if (c.use)
                    used = c.use(shown);
                whileOpen();
                return CModalDialog::kIdOk;
            });
        CDeviceStateDlg::SetView([&](CDeviceStateDlg&) {
            whileOpen();
            return 1;
        });
        EXPECT_EQ(mine.ExecuteCommand(c.command, false, nullptr), 0u);
        CDeviceStateDlg::SetView({});
        EXPECT_TRUE(open);
        EXPECT_FALSE(held);
        EXPECT_TRUE(used);
        EXPECT_EQ(read, 0u);
    }
    EXPECT_EQ(recorder.OutOfTurnRequests(), 0u);
}

// Device 4's exchange holds the line (a recorder that does not answer its
// address): a command of the user's on device 3 is refused as busy while the
// exchange still holds it, instead of waiting it out on the GUI thread.
TEST_F(SharedLineTest, AUsersCommandIsRefusedWhileANeighbourHoldsTheLine)
{
    DeviceTurn& neighbour = nodes[1]->GetDevice()->Turn();
    nodes[1]->GetDevice()->GetConnection();  // the line its turn takes
    std::atomic<bool> done{false}, stillHeld{false};
    CEvent taken(false, true);
    std::thread holder([&] {
        if (!neighbour.Take(DeviceTurn::kWaitMs)) return;
        taken.SetEvent();
        const auto end = std::chrono::steady_clock::now() + plat::testing::Scaled(std::chrono::seconds(10));
        while (!done && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        stillHeld = bool(done);
        neighbour.Give();
    });
    ASSERT_EQ(taken.Wait(5000), WAIT_OBJECT_0);
    const uint32_t result = nodes[0]->GetDevice()->ExecuteCommand(cmdStopMeasuring, false, nullptr);
    done = true;
    holder.join();
    EXPECT_EQ(result, korqdev::kJobRunning);
    EXPECT_TRUE(stillHeld) << "the command waited until the line was given";
}

}  // namespace sharedlinetest
