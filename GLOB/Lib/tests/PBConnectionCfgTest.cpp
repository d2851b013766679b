#include "ConnCfgFixture.h"
#include "PBLink.h"

#include "COMM/core/CommResults.h"
#include "COMM/ports/Port.h"
#include "COMM/ports/ProfiBusDPPort.h"
#include "Lib/conncfg/DataTransferInfo.h"
#include "Lib/conncfg/KorQTimerClient.h"
#include "Lib/conncfg/PBConnectionCfg.h"
#include "Lib/connection/DeviceResults.h"
#include "Lib/connection/MeasValMem.h"
#include "PLATFORM/sync/Thread.h"

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <mutex>

using namespace korqdev;

namespace {

constexpr uint16_t kRecorderIdent = 0x1653;
constexpr uint16_t kOldRecorderIdent = 0x80B1;
constexpr int kPbWaitMs = 20000;

// Tells the port thread's reports that values wait from the hand-overs on
// the user-interface thread, and takes the values after a hand-over. (Taking
// them inside the report would hold the sender's lock against the port
// thread, which posts while it holds the connection's lock.)
class HandOverReceiver : public RbUpdateReceiver {
public:
    explicit HandOverReceiver(CKorQDevConnection* conn) : RbUpdateReceiver(conn->GetUpdateSender(), 0), m_conn(conn) {}
    ~HandOverReceiver() override { Detach(); }

    void OnUpdateReceived(int) override
    {
        if (plat::IsGuiThread())
            ++handOvers;
        else
            posted.SetEvent();
    }
    // The values handed over so far.
    size_t Take()
    {
        CMeasValMem* out = nullptr;
        EXPECT_EQ(m_conn->GetMeasValMem(&out), comm::kOk);
        std::unique_ptr<CMeasValMem> memory(out);
        int index = 0;
        MeasValItemTp item;
        size_t values = 0;
        while (memory && memory->GetNextValue(index, item))
            ++values;
        return values;
    }

    CEvent posted{false, false};
    int handOvers = 0;

private:
    CKorQDevConnection* m_conn;
};

// Polls a condition of the simulated board, which tells nobody of its calls.
bool PollUntil(const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPbWaitMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

sim::RecorderConfig ChannelsOnlyRecorder()
{
    sim::RecorderConfig config;
    config.address = devtest::kSlave;
    config.channels = {{402, 0}, {403, 1}};
    return config;
}

// A Profibus configuration on board 1, whose recorder slave answers from the
// simulated recorder.
class PBCfg : public cfgtest::ConnCfgTest {
protected:
    PBCfg() : recorder(ChannelsOnlyRecorder())
    {
        board.set_bus(1, 2, 93750);
        board.add_slave(1, devtest::kSlave, kRecorderIdent, devtest::kOut12In32.data(), devtest::kOut12In32.size());
        board.set_recorder(1, devtest::kSlave, &sim::RecorderProfibus::Answer, &face);
        holdReplies = board.library.Function<simdp_hold_replies_function*>("simdp_hold_replies");
        unanswered = board.library.Function<simdp_count_function*>("simdp_unanswered");
        cfg = static_cast<CPBConnectionCfg*>(manager->GetConnectionCfg(ConnTypeProfibusDP));
        cfg->SetAddress(devtest::kSlave);
    }
    ~PBCfg() override
    {
        if (holdReplies)
            holdReplies(1, devtest::kSlave, 0);
        Delete(cfg);
        CProfiBusDPPort::ReleaseAPI();
        CConnectionCfg::SetStopWaitMs(10000);
    }

    // The recorder measures; the transfer is on with its due time in the past.
    void StartTransfer(int interval = 10)
    {
        ASSERT_EQ(cfg->Open(), comm::kOk);
        ASSERT_EQ(cfg->GetConnection()->StartMeasuring(nullptr, nullptr), comm::kOk);
        StatusLines();
        DataTransferInfo info;
        info.Start = COleDateTime(2026, 6, 1, 11, 0, 0);
        info.Interval = interval;
        ASSERT_EQ(cfg->StartAutoTransfer(&device, info), comm::kOk);
    }

    sim::SimDPLib board;
    sim::SimRecorder recorder;
    sim::RecorderProfibus face{recorder};
    simdp_hold_replies_function* holdReplies = nullptr;
    simdp_count_function* unanswered = nullptr;
    CPBConnectionCfg* cfg = nullptr;
    cfgtest::FakeDevice device;
};

}  // namespace

TEST_F(PBCfg, BoardPortsListTheRecorderSlavesOfBothIdentNumbers)
{
    const std::vector<uint8_t>& dp = devtest::kOut12In32;
    board.set_bus(2, 2, 93750);
    board.add_slave(2, 9, kOldRecorderIdent, dp.data(), dp.size());
    board.add_slave(2, 12, 0x0815, dp.data(), dp.size());
    board.add_slave(2, 6, kRecorderIdent, dp.data(), dp.size());
    board.add_slave(2, 4, kRecorderIdent, dp.data(), dp.size());
    ASSERT_NE(manager->GetPort("Board2", PortTypProfibusDP), nullptr);
    EXPECT_EQ(*manager->GetSlaves("Board2"), (std::vector<BYTE>{4, 6, 9}));
    manager->ReleasePort("Board2");

    board.set_bus(3, 2, 93750);
    board.add_slave(3, 12, 0x0815, dp.data(), dp.size());
    ASSERT_NE(manager->GetPort("Board3", PortTypProfibusDP), nullptr);
    EXPECT_TRUE(manager->GetSlaves("Board3")->empty());
    manager->ReleasePort("Board3");
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(PBCfg, TicksHandOverAndMoveTheDueTimeByTheInterval)
{
    // Attached before the port thread reports.
    HandOverReceiver receiver(cfg->GetConnection());
    StartTransfer();
    // No tick at the start, though the due time has passed.
    EXPECT_EQ(StatusLines(), std::vector<std::string>{"Verbindung zum Ger\xE4t 5 aufgebaut."});
    EXPECT_EQ(cfg->GetTimerClient()->GetDueTime(), COleDateTime(2026, 6, 1, 11, 0, 0));

    recorder.Record(3);
    ASSERT_EQ(receiver.posted.Wait(kPbWaitMs), WAIT_OBJECT_0);
    ASSERT_TRUE(timer->Fire());
    EXPECT_EQ(receiver.handOvers, 1);
    EXPECT_GT(receiver.Take(), 0u);
    EXPECT_EQ(cfg->GetTimerClient()->GetDueTime(), COleDateTime(2026, 6, 1, 12, 10, 0));
    EXPECT_EQ(StatusLines(), std::vector<std::string>{"Daten\xFC" "bertragung f\xFCr Ger\xE4t 5 starten."});

    ASSERT_TRUE(timer->Fire());  // not due yet
    EXPECT_TRUE(StatusLines().empty());
    SetNow(2026, 6, 1, 12, 13);
    ASSERT_TRUE(timer->Fire());
    EXPECT_EQ(cfg->GetTimerClient()->GetDueTime(), COleDateTime(2026, 6, 1, 12, 23, 0));
    EXPECT_EQ(device.logins, 0);
    EXPECT_EQ(cfg->StopAutoTransfer(), comm::kOk);
}

TEST_F(PBCfg, StopHandsOverTheRestAndAStartReusesTheMode)
{
    for (int round = 0; round < 2; ++round) {
        HandOverReceiver receiver(cfg->GetConnection());
        StartTransfer();
        recorder.Record(2);
        ASSERT_EQ(receiver.posted.Wait(kPbWaitMs), WAIT_OBJECT_0);
        EXPECT_EQ(cfg->StopAutoTransfer(), comm::kOk) << round;
        EXPECT_EQ(cfg->GetTimerClient(), nullptr);
        // Reported only with records waiting; the device takes them in the report.
        EXPECT_EQ(receiver.handOvers, 1) << round;
        EXPECT_FALSE(cfg->GetPort()->IsOpen());
    }
}

TEST_F(PBCfg, StopThatNeverCompletesKeepsTheModeAndTheLine)
{
    ASSERT_NE(holdReplies, nullptr);
    ASSERT_NE(unanswered, nullptr);
    HandOverReceiver receiver(cfg->GetConnection());
    StartTransfer();
    recorder.Record(2);
    ASSERT_EQ(receiver.posted.Wait(kPbWaitMs), WAIT_OBJECT_0);
    // The next request to the slave stays in flight (it may have gone out
    // before the hold began and been answered: then the one after it).
    holdReplies(1, devtest::kSlave, 1);
    ASSERT_TRUE(PollUntil([&] { return unanswered(1, devtest::kSlave) != 0; }));
    CConnectionCfg::SetStopWaitMs(300);
    EXPECT_EQ(cfg->StopAutoTransfer(), kJobDidNotEnd);
    EXPECT_EQ(receiver.handOvers, 1);  // handed over all the same
    EXPECT_GT(receiver.Take(), 0u);
    EXPECT_TRUE(cfg->HasAutoMode());
    EXPECT_TRUE(cfg->GetPort()->IsOpen());

    // The slave answers again: a later stop ends the transfer and closes.
    holdReplies(1, devtest::kSlave, 0);
    CConnectionCfg::SetStopWaitMs(kPbWaitMs);
    EXPECT_EQ(cfg->StopAutoTransfer(), comm::kOk);
    EXPECT_FALSE(cfg->HasAutoMode());
    EXPECT_FALSE(cfg->GetPort()->IsOpen());
}

TEST_F(PBCfg, NoUsableBoardStartsNoTransfer)
{
    for (int boardNr : {5, 4}) {  // not a board; a board without a bus
        cfg->m_BoardNr = boardNr;
        DataTransferInfo info;
        EXPECT_EQ(cfg->StartAutoTransfer(&device, info), 0x10001u) << boardNr;
        EXPECT_EQ(cfg->GetTimerClient(), nullptr);
        EXPECT_FALSE(cfg->HasAutoMode());
    }
}
