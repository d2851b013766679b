// The device requests on a tree Master{Knoten1{Gerät 1}, Gerät 2}: the device
// ids that 511 reports are the ids every other request takes, though the
// device manager's handles differ from them.

#include "RemoteProject.h"

#include "COMM/core/CommResults.h"
#include "KORPROJECT/remote/RemoteResults.h"
#include "Lib/conncfg/ConnectionCfg.h"
#include "Lib/connection/DeviceResults.h"
#include "Lib/device/KorDevice.h"
#include "PLATFORM/testing/ScopedEnv.h"
#include "Lib/status/KorQStatus.h"
#include "VASKO32/channel/VkChannel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <optional>
#include <thread>

using namespace remote;
using namespace remotetest;

namespace {

constexpr uint32_t kDeviceRecordSize = 54;
constexpr uint32_t kChannelRecordSize = 133;
constexpr uint32_t kStateRecordSize = 1069;

class DeviceHandlersTest : public RemoteProject {
protected:
    DeviceHandlersTest()
        : recorder(AddRecorderDevice(AddNode(*master, "Knoten1"), "Ger\xE4t 1")),
          plain(AddPlainDevice(*master, "Ger\xE4t 2"))
    {
    }

    NvDevice& recorder;  // id 2, handle 1
    NvDevice& plain;     // id 3, handle 2, no connection
};

TEST_F(DeviceHandlersTest, DeviceIdsOf511WorkIn512_550And551)
{
    ASSERT_EQ(recorder.GetId(), 2u);
    ASSERT_NE(recorder.GetDeviceHandle(), recorder.GetId());

    const Dispatched list = Run(511, {});
    ASSERT_EQ(list.result, 0u);
    ASSERT_EQ(list.reply.size(), 12 + 2 * kDeviceRecordSize);
    const Bytes first(list.reply.begin() + 12, list.reply.begin() + 12 + kDeviceRecordSize);
    EXPECT_EQ(U32At(first, 0), 2u);
    EXPECT_EQ(TextAt(first, 4, 32), "Ger\xE4t 1");
    EXPECT_EQ(TextAt(first, 36, 16), "230 V");
    EXPECT_EQ(first[52] | first[53] << 8, 50);
    EXPECT_EQ(U32At(list.reply, 12 + kDeviceRecordSize), 3u);

    const std::vector<VkChannel*>& channels = *recorder.GetDevice()->GetActiveChannelList();
    ASSERT_FALSE(channels.empty());
    const Dispatched channelList = Run(512, U32(2));
    ASSERT_EQ(channelList.result, 0u);
    ASSERT_EQ(channelList.reply.size(), 12 + channels.size() * kChannelRecordSize);
    EXPECT_EQ(U32At(channelList.reply, 12), channels[0]->GetID());

    EXPECT_EQ(Run(550, Join({U32(2), U32(cmdIdentification)})).reply,
              Join({Hex("8A 02 00 00 06 00 00 00 00 00 00 00"), U32(2), U16(1)}));

    const Dispatched identification = Run(551, Join({U32(2), U32(cmdIdentification), U32(0)}));
    ASSERT_EQ(identification.result, 0u);
    EXPECT_EQ(U32At(identification.reply, 12), 2u);
    EXPECT_EQ(U32At(identification.reply, 16), 0u) << "the command's result";
    EXPECT_EQ(U32At(identification.reply, 20), identification.reply.size() - 24);
    EXPECT_GT(identification.reply.size(), 24u);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0], (Command{recorder.GetDevice(), cmdIdentification, true, ""}));

    // The node's id, which is the recorder's handle, names no device.
    for (uint16_t code : {512, 550, 551})
        EXPECT_EQ(Run(code, Join({U32(1), U32(cmdIdentification), U32(0)})).result, kNoDeviceWithId)
            << code;
}

// Requests shorter than their fixed fields are refused before the handler
// reads them; at their size they reach it.
TEST_F(DeviceHandlersTest, ShortRequestsAreRefused)
{
    answer = [](CommCmdTp, CGlbMem*) { return 0u; };
    const struct {
        uint16_t code;
        uint32_t size;
    } cases[] = {{512, 4}, {513, 14}, {514, 6}, {517, 4}, {518, 16}, {522, 4}, {523, 4}, {550, 8}, {551, 12}};
    for (const auto& c : cases) {
        // Device 2, mode or flag 1, times 0.
        Bytes data = Join({U32(2), U16(1), Bytes(12, 0)});
        data.resize(c.size - 1);
        const Dispatched refused = Run(c.code, data);
        EXPECT_EQ(refused.result, kBadRequest) << c.code;
        EXPECT_TRUE(refused.reply.empty()) << c.code;
        data.resize(c.size);
        EXPECT_NE(Run(c.code, data).result, kBadRequest) << c.code;
    }
}

// 513, 514 and 523 give their commands silently to the recorder; an id of
// no device or an unknown mode give 3 and no command, a device without a
// connection its command's result.
TEST_F(DeviceHandlersTest, MeasurementCommandsReachTheDevice)
{
    auto zone = std::make_unique<plat::testing::ScopedEnv>("TZ", "Europe/Berlin");
    tzset();
    const std::string none = "(none)";
    const Bytes times = Hex("A0 26 19 6B 20 78 1A 6B");
    const struct {
        const char* name;
        uint16_t code;
        Bytes data;
        uint32_t result;
        std::vector<Command> commands;
        sim::MeasuringState state;
    } cases[] = {
        {"start now", 513, Join({U32(2), U16(1), times}), 0, {{recorder.GetDevice(), cmdStartMeasuring, true, none}},
         sim::MeasuringState::kRunning},
        {"stop", 514, Join({U32(2), U16(0)}), 0, {{recorder.GetDevice(), cmdStopMeasuring, true, none}},
         sim::MeasuringState::kStopped},
        {"start with a start text", 513, Join({U32(2), U16(2), times}), 0,
         {{recorder.GetDevice(), cmdStartMeasuring, true, "TimeToStartIntervall:2026:12:09:11:00:00"}},
         sim::MeasuringState::kRunning},
        {"stop with reset", 514, Join({U32(2), U16(7)}), 0, {{recorder.GetDevice(), cmdStopAndClear, true, none}},
         sim::MeasuringState::kStopped},
        {"restart", 523, U32(2), 0, {{recorder.GetDevice(), cmdRestart, true, none}},
         sim::MeasuringState::kNotStarted},
        {"unknown mode", 513, Join({U32(2), U16(4), times}), kErrWrongState, {}, sim::MeasuringState::kNotStarted},
        {"no such device", 513, Join({U32(4), U16(1), times}), kErrWrongState, {}, sim::MeasuringState::kNotStarted},
        {"the node's id", 514, Join({U32(1), U16(0)}), kErrWrongState, {}, sim::MeasuringState::kNotStarted},
        {"no such device to restart", 523, U32(9), kErrWrongState, {}, sim::MeasuringState::kNotStarted},
    };
    for (const auto& c : cases) {
        commands.clear();
        const Dispatched d = Run(c.code, c.data);
        EXPECT_EQ(d.result, c.result) << c.name;
        EXPECT_EQ(d.reply, c.result == 0 ? Hex("64 00 00 00 00 00 00 00 00 00 00 00") : Bytes{}) << c.name;
        EXPECT_EQ(commands, c.commands) << c.name;
        EXPECT_EQ(Line(0).recorder.State(), c.state) << c.name;
    }
    zone.reset();
    tzset();

    commands.clear();
    const uint32_t unconnected = Run(523, U32(3)).result;
    EXPECT_NE(unconnected, 0u);
    EXPECT_EQ(unconnected, plain.GetDevice()->ExecuteCommand(cmdRestart, true, nullptr));
    EXPECT_EQ(commands.size(), 1u);
}

// 522: the requested id, the node's name, the number at 45-53 of the
// identification as far as the text reaches, and the state code 1-5 of the
// device's last status (0 without one). A device without a command interface
// answers with number 0 and success; another failure is the result, and the
// record comes all the same.
TEST_F(DeviceHandlersTest, DeviceStateReadsTheIdentificationNumber)
{
    const std::string head(45, 'x');
    const struct {
        const char* name;
        uint32_t command;  // result of the identification
        std::string text;  // what it leaves in the buffer
        uint32_t result;
        uint32_t number;
    } cases[] = {
        {"nine digits", 0, head + "000012345" + std::string(8, ' '), 0, 12345},
        {"digits up to the end", 0, head + "42", 0, 42},
        {"a zero byte ends them", 0, head + std::string("17\0" "99", 5), 0, 17},
        {"ten digits: nine read", 0, head + "1234567890", 0, 123456789},
        {"text ends before them", 0, std::string(44, 'x'), 0, 0},
        {"no command interface", korqdev::kNotSupported, head + "5", 0, 0},
        {"command fails", 0x40002, head + "5", 0x40002, 0},
    };
    for (const auto& c : cases) {
        answer = [&](CommCmdTp code, CGlbMem* text) {
            EXPECT_EQ(code, cmdIdentification);
            EXPECT_EQ(text->GetSize(), 0u);
            text->AddTail(c.text.data(), uint32_t(c.text.size()));
            return c.command;
        };
        const Dispatched d = Run(522, U32(2));
        EXPECT_EQ(d.result, c.result) << c.name;
        const size_t at = c.result == 0 ? 12 : 0;
        ASSERT_EQ(d.reply.size(), at + kStateRecordSize) << c.name;
        EXPECT_EQ(U32At(d.reply, at), 2u) << c.name;
        EXPECT_EQ(TextAt(d.reply, at + 4, 32), "Ger\xE4t 1") << c.name;
        EXPECT_EQ(U32At(d.reply, at + 36), c.number) << c.name;
        EXPECT_EQ(d.reply[at + 40], 1 + msNotStarted) << c.name;
    }

    answer = nullptr;
    EXPECT_EQ(Run(513, Join({U32(2), U16(1), Bytes(8, 0)})).result, 0u);
    const Dispatched fromRecorder = Run(522, U32(2));
    EXPECT_EQ(fromRecorder.result, 0u);
    EXPECT_EQ(fromRecorder.reply[12 + 40], 1 + msRunning);

    const Dispatched unconnected = Run(522, U32(3));
    EXPECT_EQ(unconnected.result, 0u);
    EXPECT_EQ(TextAt(unconnected.reply, 12 + 4, 32), "Ger\xE4t 2");
    EXPECT_EQ(U32At(unconnected.reply, 12 + 36), 0u);
    EXPECT_EQ(unconnected.reply[12 + 40], 0) << "no status";

    const Dispatched unknown = Run(522, U32(1));
    EXPECT_EQ(unknown.result, kErrWrongState);
    EXPECT_TRUE(unknown.reply.empty());
}

// 522 on a recorder that died in the middle of the transfer's file: the
// record comes with state 0, the transfer's failure is the result, and the
// dead recorder is not asked; the other device answers as before.
TEST_F(DeviceHandlersTest, DeviceStateOfARecorderLostByTheTransferIsItsFailure)
{
    cmdtest::RecorderLine& line = Line(0);
    line.recorder.WithDevice([](sim::RecorderDevice& d) {
        for (int record = 0; record < 40; ++record)
            d.StoreRecords(cmdtest::VoltageRecords());
    });
    line.recorder.SetFaults({.blocksBeforeSilence = 1});
    std::string folder;
    ASSERT_EQ(master->StartDataTransfer(0, folder), 0u);
    // It falls silent at the second block and then dies.
    for (int waited = 0; !line.recorder.Silent() && waited < 20000; waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(line.recorder.Silent());
    line.recorder.Stop();
    line.pty.CloseMaster();
    ASSERT_TRUE(recorder.GetDevice()->GetConnectionCfg()->WaitForTransferThread(20000));
    const uint32_t failure = recorder.GetDevice()->GetTransferResult();
    ASSERT_NE(failure, 0u);

    const Dispatched lost = Run(522, U32(2));
    EXPECT_EQ(lost.result, failure);
    ASSERT_EQ(lost.reply.size(), kStateRecordSize);
    EXPECT_EQ(U32At(lost.reply, 0), 2u);
    EXPECT_EQ(TextAt(lost.reply, 4, 32), "Ger\xE4t 1");
    EXPECT_EQ(U32At(lost.reply, 36), 0u);
    EXPECT_EQ(lost.reply[40], 0) << "no state of a lost recorder";
    EXPECT_TRUE(commands.empty());

    EXPECT_EQ(Run(522, U32(3)).result, 0u);
    EXPECT_EQ(master->StopDataTransfer(), 0u);
}

// 522 while a run of the transfer talks to the recorder (a slow one): answered
// at once from what was read last, with no command to break into the run.
TEST_F(DeviceHandlersTest, DeviceStateDuringATransferRunIsWhatWasReadLast)
{
    ASSERT_EQ(Run(513, Join({U32(2), U16(1), Bytes(8, 0)})).result, 0u);
    const Dispatched before = Run(522, U32(2));
    ASSERT_EQ(before.result, 0u);
    cmdtest::RecorderLine& line = Line(0);
    line.recorder.WithDevice([](sim::RecorderDevice& d) {
        for (int record = 0; record < 40; ++record)
            d.StoreRecords(cmdtest::VoltageRecords());
    });
    line.recorder.SetFaults({.answerDelayMs = 1000});
    std::string folder;
    ASSERT_EQ(master->StartDataTransfer(0, folder), 0u);
    KorDevice& device = *recorder.GetDevice();
    for (int waited = 0; !device.ExchangeRunning() && waited < 20000; waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(device.ExchangeRunning());

    const size_t given = commands.size();
    const Dispatched during = Run(522, U32(2));
    line.recorder.SetFaults({});
    EXPECT_EQ(during.result, 0u);
    ASSERT_EQ(during.reply.size(), before.reply.size());
    EXPECT_EQ(U32At(during.reply, 12 + 36), U32At(before.reply, 12 + 36));
    EXPECT_EQ(during.reply[12 + 40], 1 + msRunning);
    EXPECT_EQ(commands.size(), given);
    ASSERT_TRUE(device.GetConnectionCfg()->WaitForTransferThread(20000));
    EXPECT_EQ(device.GetTransferResult(), 0u);
    EXPECT_EQ(line.recorder.OutOfTurnRequests(), 0u);
    EXPECT_EQ(master->StopDataTransfer(), 0u);
}

// 522 on a recorder whose failure the running transfer has reported (the
// status line names it) answers with that failure without asking the
// recorder, also while the device's own run result does not show it yet.
TEST_F(DeviceHandlersTest, DeviceStateOfARecorderWhoseFailureWasReportedIsThatFailure)
{
    std::string folder;
    ASSERT_EQ(master->StartDataTransfer(0, folder), 0u);
    ASSERT_TRUE(recorder.GetDevice()->GetConnectionCfg()->WaitForTransferThread(20000));
    ASSERT_EQ(recorder.GetDevice()->GetTransferResult(), 0u);
    recorder.GetDevice()->TransferEnded(comm::kReplyTimeout);
    ASSERT_TRUE(ui.RunPosted(20000));
    ASSERT_FALSE(ui.statusLines.empty());

    const Dispatched lost = Run(522, U32(2));
    EXPECT_EQ(lost.result, comm::kReplyTimeout);
    ASSERT_EQ(lost.reply.size(), kStateRecordSize);
    EXPECT_EQ(lost.reply[40], 0) << "no state of a lost recorder";
    EXPECT_TRUE(commands.empty());
    EXPECT_EQ(master->StopDataTransfer(), 0u);
}

// A stop cancels a run on a silent recorder (0x10018). In the next transfer,
// 522 during its first run is no failure of that transfer: the cancel was
// the last transfer's, and nothing has failed since.
TEST_F(DeviceHandlersTest, DeviceStateInANewTransferIsNotTheLastTransfersCancel)
{
    cmdtest::RecorderLine& line = Line(0);
    KorDevice& device = *recorder.GetDevice();
    ASSERT_EQ(Run(522, U32(2)).result, 0u);
    line.recorder.SetFaults({.silent = true});
    std::string folder;
    const auto startRun = [&] {
        ASSERT_EQ(master->StartDataTransfer(0, folder), 0u);
        for (int waited = 0; !device.ExchangeRunning() && waited < 20000; waited += 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(device.ExchangeRunning());
    };
    startRun();
    ASSERT_EQ(master->StopDataTransfer(), 0u);
    ASSERT_EQ(device.GetTransferResult(), comm::kJobCancelled);

    startRun();
    EXPECT_EQ(Run(522, U32(2)).result, 0u);
    line.recorder.SetFaults({});
    EXPECT_EQ(master->StopDataTransfer(), 0u);
}

// 551 hands the bytes after its 12-byte head to the command, whatever n says,
// and answers with success: the command's result and its buffer travel in
// the reply.
TEST_F(DeviceHandlersTest, ExecDevCmdCarriesTheCommandResult)
{
    answer = [](CommCmdTp, CGlbMem* text) {
        text->AddTail("!", 1);
        return 0x40002u;
    };
    const Dispatched d = Run(551, Join({U32(2), U32(cmdSetTime), U32(100), Hex("41 42 43")}));
    EXPECT_EQ(d.result, 0u);
    EXPECT_EQ(d.reply, Join({Hex("8B 02 00 00 10 00 00 00 00 00 00 00"), U32(2), U32(0x40002), U32(4),
                             Hex("41 42 43 21")}));
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0], (Command{recorder.GetDevice(), cmdSetTime, true, "ABC"}));

    answer = nullptr;
    const Dispatched unconnected = Run(551, Join({U32(3), U32(cmdRestart), U32(0)}));
    EXPECT_EQ(unconnected.result, 0u);
    EXPECT_EQ(U32At(unconnected.reply, 16), korqdev::kNotSupported);
}

// Without a current document every device request gives 3.
TEST_F(DeviceHandlersTest, NoDocumentNoDevice)
{
    for (bool hasTemplate : {false, true}) {
        documents.hasTemplate = hasTemplate;
        documents.hasDocument = false;
        for (uint16_t code : {511, 512, 513, 514, 515, 516, 517, 518, 522, 523, 550, 551})
            EXPECT_EQ(Run(code, Join({U32(2), U16(1), Bytes(14, 0)})).result, kErrWrongState) << code;
    }
    EXPECT_TRUE(commands.empty());
}

// Conformance: device 1, mode 3, 2026-12-09 10:00 UTC to one day later, in
// Berlin: command 8, silent, with exactly the two texts back to back.
class SingleDeviceTest : public RemoteProject {
protected:
    NvDevice& device = AddRecorderDevice(*master, "Ger\xE4t 1");
};

TEST_F(SingleDeviceTest, StartInIntervalSendsBothTimesInLocalTime)
{
    ASSERT_EQ(device.GetId(), 1u);
    auto zone = std::make_unique<plat::testing::ScopedEnv>("TZ", "Europe/Berlin");
    tzset();
    const Dispatched d =
        Dispatch(dispatcher, Hex("01 02 00 00 0E 00 00 00 01 00 00 00 03 00 A0 26 19 6B 20 78 1A 6B"));
    zone.reset();
    tzset();

    EXPECT_EQ(d.result, 0u);
    const std::string text = "TimeToStartIntervall:2026:12:09:11:00:00TimeToStopIntervall:2026:12:10:11:00:00";
    ASSERT_EQ(text.size(), 79u);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0], (Command{device.GetDevice(), cmdStartInInterval, true, text}));
    const std::vector<std::string> requests = Line(0).recorder.Requests();
    EXPECT_NE(std::find(requests.begin(), requests.end(), "M60019091220261100000" "1440"), requests.end());
    EXPECT_EQ(Line(0).recorder.State(), sim::MeasuringState::kWaiting);
}

}  // namespace

namespace {

// The device handlers with exchanges that end when the test says so: each
// started one waits in `ends` for its result.
class HeldExchangeTest : public DeviceHandlersTest {
protected:
    HeldExchangeTest() { held.Register(heldDispatcher); }

    struct Answer {
        std::optional<uint32_t> result;
        Bytes reply;
    };
    // The request starts; its answer comes in `answer` once it is given.
    void Start(uint16_t code, const Bytes& data, Answer& answer)
    {
        auto request = std::make_shared<CGlbMem>();
        auto reply = std::make_shared<CGlbMem>();
        Fill(*request, Request(code, data));
        heldDispatcher.DispatchRequest(*request, *reply, [&answer, request, reply](uint32_t result) {
            answer.result = result;
            answer.reply = Of(*reply);
        });
    }
    Answer Started(uint16_t code, const Bytes& data)
    {
        Answer answer;
        Start(code, data, answer);
        return answer;
    }
    void End(uint32_t result)
    {
        ASSERT_FALSE(ends.empty());
        ExchangeDone end = std::move(ends.front());
        ends.erase(ends.begin());
        end(result);
    }

    std::vector<ExchangeDone> ends;
    std::vector<CommCmdTp> given;
    remote::RequestDispatcher heldDispatcher;
    remote::DeviceHandlers held{documents,
                                [this](korqdev::HandedCommand& handed, CGlbMem*) {
                                    given.push_back(handed.Command());
                                    return 0u;
                                },
                                [this](KorDevice&, DeviceExchange work, ExchangeDone then) {
                                    work();
                                    ends.push_back(std::move(then));
                                }};
};

}  // namespace

// While an exchange talks to a device, that device alone is busy: its other
// requests that would talk to it are refused with 0x7000A (0x70008 while the
// user replaces its connection), also a 522 with no state read since, the other
// device is served. Its end clears the use once.
TEST_F(HeldExchangeTest, AnExchangeMakesOnlyItsOwnDeviceBusy)
{
    Answer first;
    Start(551, Join({U32(2), U32(cmdIdentification), U32(0)}), first);
    ASSERT_EQ(ends.size(), 1u);
    ASSERT_TRUE(recorder.InUse());
    const size_t givenBefore = given.size();
    const struct {
        const char* name;
        Bytes data;
        uint16_t code;
        uint32_t result;
    } cases[] = {
        {"start recording", Join({U32(2), U16(1), Bytes(8, 0)}), 513, kDeviceExchangeRuns},
        {"stop recording", Join({U32(2), U16(0)}), 514, kDeviceExchangeRuns},
        {"restart", U32(2), 523, kDeviceExchangeRuns},
        {"device command", Join({U32(2), U32(cmdIdentification), U32(0)}), 551, kDeviceExchangeRuns},
        {"state, none read since", U32(2), 522, kDeviceExchangeRuns},
    };
    for (const auto& c : cases) {
        const Answer answer = Started(c.code, c.data);
        ASSERT_TRUE(answer.result) << c.name;
        EXPECT_EQ(*answer.result, c.result) << c.name;
    }
    EXPECT_EQ(given.size(), givenBefore) << "the busy device was not asked";
    Answer other;
    Start(551, Join({U32(3), U32(cmdIdentification), U32(0)}), other);
    EXPECT_EQ(given.size(), givenBefore + 1) << "the other device is asked";
    EXPECT_TRUE(plain.InUse());
    End(0);
    End(0);
    ASSERT_TRUE(first.result);
    EXPECT_EQ(*first.result, 0u);
    EXPECT_EQ(other.result, std::optional<uint32_t>(0u));
    EXPECT_FALSE(recorder.InUse());
    EXPECT_FALSE(plain.InUse());

    recorder.SetUse(NvDevice::kConnectionChange);
    const Answer duringDialog = Started(551, Join({U32(2), U32(cmdIdentification), U32(0)}));
    EXPECT_EQ(duringDialog.result, std::optional<uint32_t>(kProgramBusy));
    recorder.SetUse(0);
    EXPECT_TRUE(ends.empty());
}

// An exchange's end finds its device again by its id in the current project:
// a device that went meanwhile, or a project replaced meanwhile, answers
// 0x70004 with no reply data, never success nor a state record.
TEST_F(HeldExchangeTest, AnExchangeWhoseDeviceWentAnswersAnError)
{
    const struct {
        const char* name;
        uint16_t code;
        Bytes data;
    } requests[] = {
        {"state", 522, U32(2)},
        {"device command", 551, Join({U32(2), U32(cmdIdentification), U32(0)})},
        {"restart", 523, U32(2)},
    };
    NvMaster replacement;
    for (const bool wholeProject : {false, true}) {
        for (const auto& r : requests) {
            SCOPED_TRACE(std::string(r.name) + (wholeProject ? ", project replaced" : ", device deleted"));
            auto* node = new NvDevice;
            node->CreateDevice(0);
            master->AddChild(node);
            const uint32_t id = node->GetId();
            Bytes data = r.data;
            data[0] = uint8_t(id);
            Answer answer;
            Start(r.code, data, answer);
            ASSERT_EQ(ends.size(), 1u);
            if (wholeProject) {
                documents.master = &replacement;
            } else {
                master->RemoveChild(node);
                delete node;
            }
            End(0);
            ASSERT_TRUE(answer.result);
            EXPECT_EQ(*answer.result, kNoDeviceWithId);
            EXPECT_TRUE(answer.reply.empty());
            if (wholeProject) {
                documents.master = master.get();
                master->RemoveChild(node);
                delete node;
            }
        }
    }
}

namespace {

// While the transfer runs, 551 refuses with the cause the commands that
// would change what the transfer uses (the line, the connection's settings,
// the channels its data save writes) and those the user's menu greys
// meanwhile; the others run. Once it has stopped, every one runs again.
TEST_F(DeviceHandlersTest, DuringTheTransfer551RefusesWhatWouldChangeWhatItUses)
{
    answer = [](CommCmdTp, CGlbMem*) { return 0u; };
    devices->startResult = 0;
    devices->stopResult = 0;
    const std::vector<uint32_t> refused = {cmdOpen,           cmdClose,       cmdSendDevicePar, cmdReceiveDevicePar,
                                           cmdIdentification, cmdSendCommPar, cmdReceiveCommPar, cmdDeviceState};
    std::string folder;
    ASSERT_EQ(master->StartDataTransfer(0, folder), 0u);
    for (uint32_t command = cmdOpen; command <= cmdRestart; ++command) {
        const size_t ran = commands.size();
        const bool refuses = std::find(refused.begin(), refused.end(), command) != refused.end();
        EXPECT_EQ(Run(551, Join({U32(2), U32(command), U32(0)})).result, refuses ? kTransferUsesDevice : 0u)
            << command;
        EXPECT_EQ(commands.size(), refuses ? ran : ran + 1) << command;
    }
    ASSERT_EQ(master->StopDataTransfer(), 0u);
    for (const uint32_t command : refused)
        EXPECT_EQ(Run(551, Join({U32(2), U32(command), U32(0)})).result, 0u) << command;
}

}  // namespace
