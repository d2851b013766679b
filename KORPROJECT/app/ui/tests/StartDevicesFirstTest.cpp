// 515 with mode 2 ("start the devices first") while a 522 waits on a stopped
// recorder: no device work of a remote request waits on the GUI thread, so
// the program stays free for other callers and its timers.
#include "OneDeviceApp.h"

#include "KORPROJECT/app/document/KorProjectDoc.h"
#include "KORPROJECT/app/ui/view/KorProjectView.h"
#include "KORPROJECT/project/NvDevice.h"
#include "KORPROJECT/project/NvMaster.h"
#include "KORPROJECT/remote/RemoteResults.h"
#include "PLATFORM/profile/KeyStore.h"
#include "PLATFORM/testing/ChildProcess.h"
#include "PLATFORM/testing/TimeScale.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <string>
#include <vector>

namespace startdevicesfirsttest {

QByteArray Le(uint32_t value, int bytes)
{
    QByteArray out(bytes, '\0');
    for (int k = 0; k < bytes; ++k)
        out[k] = char(value >> (8 * k));
    return out;
}

class StartDevicesFirstTest : public apptest::OneDeviceApp {
protected:
    // Two devices, each on a recorder of its own; the first one's is stopped.
    void SetUp() override
    {
        for (int com = 1; com <= 2; ++com) {
            const std::string line = recorders[com - 1]->NextLine(10000);
            ASSERT_FALSE(line.empty());
            ASSERT_TRUE(plat::RegWriteString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Veltrax\\Zeb\\SerialPorts",
                                             "COM" + std::to_string(com), line));
        }
        StartWithDevice({{"Connection", "2"}, {"PortNr", "1"}, {"BaudRate", "115200"}});
        AddDevice({{"Connection", "2"}, {"PortNr", "2"}, {"BaudRate", "115200"}});
        ASSERT_EQ(Nodes().size(), 2u);
    }
    void TearDown() override
    {
        ::kill(recorders[0]->Pid(), SIGCONT);
        OneDeviceApp::TearDown();
    }

    QByteArray Id(size_t node) { return Le(Nodes().at(node)->GetId(), 4); }

    // Each prints its terminal's path first.
    std::unique_ptr<plat::testing::ChildProcess> recorders[2] = {
        std::make_unique<plat::testing::ChildProcess>(plat::testing::BesideTestProgram("zeb-simrecorder"),
                                                      std::vector<std::string>{"--pty", "--address", "3"}),
        std::make_unique<plat::testing::ChildProcess>(plat::testing::BesideTestProgram("zeb-simrecorder"),
                                                      std::vector<std::string>{"--pty", "--address", "3"})};
};

// The 515 is refused at once, busy with the first device's exchange, and a
// start of the second device's measuring that comes meanwhile is run and
// answered within 2 s, while a timer of the GUI thread goes on firing.
TEST_F(StartDevicesFirstTest, ModeTwoBehindAStateReadOnAStoppedRecorderHoldsNothing)
{
    ASSERT_EQ(::kill(recorders[0]->Pid(), SIGSTOP), 0);
    remotetest::ThreadCaller state(bus.Connect("state"), {remotetest::RequestPart(522, Id(0))});
    ASSERT_TRUE(remotetest::PumpUntil([&] { return Nodes()[0]->InUse(); }, 10000));

    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(20);
    remotetest::ThreadCaller start(bus.Connect("start"), {remotetest::RequestPart(515, Le(2, 2))});
    std::unique_ptr<remotetest::ThreadCaller> change;
    // Dispatched after the 515, from whatever loop the program runs then.
    QTimer::singleShot(200, [&] {
        change = std::make_unique<remotetest::ThreadCaller>(
            bus.Connect("change"), std::vector<QByteArray>{remotetest::RequestPart(513, Id(1) + Le(1, 2) + Le(0, 8))});
    });
    const int bound = plat::testing::ScaledMs(2000);
    ASSERT_TRUE(remotetest::PumpUntil([&] { return start.Done() && change && change->Done(); }, 200 + 4 * bound));
    timer.stop();
    const auto& started = start.Join();
    const auto& changed = change->Join();
    ASSERT_EQ(started.size(), 1u);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(uint32_t(started[0].result), remote::kDeviceExchangeRuns);
    EXPECT_LT(started[0].ms, bound);
    EXPECT_EQ(changed[0].result, 0);
    EXPECT_LT(changed[0].ms, bound);
    EXPECT_GE(ticks, 5);

    ::kill(recorders[0]->Pid(), SIGCONT);
    EXPECT_TRUE(remotetest::PumpUntil([&] { return state.Done(); }, plat::testing::ScaledMs(120000)));
    EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes().front().text;
}

// With the first recorder stopped and nobody else at the devices, the 515
// reads and starts them beside the loop: the second device, started by it, is
// free again and stopped by another caller within 2 s while the first one's
// read waits, and once that recorder answers the transfer starts from the
// program's own loop and the 515 is answered with the start's result.
TEST_F(StartDevicesFirstTest, ModeTwoOnAStoppedRecorderWaitsBesideTheLoop)
{
    CKorProjectDoc& document = static_cast<CKorProjectDoc&>(View().GetDocument());
    ASSERT_EQ(document.SaveAs(tmp.File("Proj.prj")), 0u);  // the transfer's data go beside it
    ASSERT_EQ(::kill(recorders[0]->Pid(), SIGSTOP), 0);
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(20);
    remotetest::ThreadCaller start(bus.Connect("start"), {remotetest::RequestPart(515, Le(2, 2))});
    ASSERT_TRUE(remotetest::PumpUntil([&] { return Nodes()[0]->InUse() && !Nodes()[1]->InUse(); }, 10000));
    remotetest::ThreadCaller change(bus.Connect("change"), {remotetest::RequestPart(514, Id(1) + Le(0, 2))});
    const int bound = plat::testing::ScaledMs(2000);
    ASSERT_TRUE(remotetest::PumpUntil([&] { return change.Done() && ticks >= 5; }, 2 * bound));
    timer.stop();
    EXPECT_FALSE(start.Done());
    ASSERT_EQ(change.Join().size(), 1u);
    EXPECT_EQ(change.Join()[0].result, 0);
    EXPECT_LT(change.Join()[0].ms, bound);

    ::kill(recorders[0]->Pid(), SIGCONT);
    ASSERT_TRUE(remotetest::PumpUntil([&] { return start.Done(); }, plat::testing::ScaledMs(120000)));
    ASSERT_EQ(start.Join().size(), 1u);
    EXPECT_EQ(start.Join()[0].result, 0);
    EXPECT_TRUE(document.GetMaster()->IsTransferRunning());
    EXPECT_EQ(document.GetMaster()->StopDataTransfer(), 0u);
    EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes().front().text;
}

class StartWithoutDevicesTest : public apptest::OneDeviceApp {};

// A project without devices: mode 2 has nothing to start first and answers
// as mode 0 does, on a project without a file and on a saved one.
TEST_F(StartWithoutDevicesTest, ModeTwoAnswersAsModeZero)
{
    Start();
    ASSERT_FALSE(HasFatalFailure());
    CKorProjectDoc& document = static_cast<CKorProjectDoc&>(View().GetDocument());
    QDBusConnection caller = bus.Connect("caller");
    for (const bool saved : {false, true}) {
        SCOPED_TRACE(saved ? "saved" : "without a file");
        if (saved) {
            ASSERT_EQ(document.SaveAs(tmp.File("Proj.prj")), 0u);
        }
        std::vector<int> answers;
        for (const uint32_t mode : {0, 2}) {
            const QDBusMessage reply =
                remotetest::CallService(caller, "ProcessRequest", {remotetest::RequestPart(515, Le(mode, 2))});
            ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage);
            answers.push_back(reply.arguments().value(0, -1).toInt());
            if (document.GetMaster()->IsTransferRunning()) {
                EXPECT_EQ(document.GetMaster()->StopDataTransfer(), 0u);
            }
        }
        EXPECT_EQ(answers[1], answers[0]);
        EXPECT_NE(uint32_t(answers[1]), remote::kProgramBusy);
    }
    EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes().front().text;
}

}  // namespace startdevicesfirsttest
