/*
 * Runs device commands through the command interface of a redirector configuration and checks both
 * ends: the result and text the caller gets, and what reached the remote program. A command
 * travels over the test server to the peer, whose callback notes it and replies with the scripted
 * answer. A test sets the answer first, runs the command and then takes the list of commands run,
 * which empties it. Test and callback share the script, so a lock guards it.
 */
#include "FakeDevice.h"
#include "RedirCfgFixture.h"
#include "MemBytes.h"

#include "COMM/ports/Port.h"
#include "COMM/redirector/RedirTiming.h"
#include "Lib/commands/CongreteCommCmdInterface.h"
#include "Lib/commands/ParameterTexts.h"
#include "Lib/commands/RedirectorCommCmdInterface.h"
#include "Lib/connection/DeviceResults.h"
#include "PLATFORM/sync/Thread.h"
#include "PLATFORM/testing/TimeScale.h"
#include "WVS/memory/GlbMem.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <mutex>

using namespace korqdev;

namespace {

using devtest::MemBytes;

// A device of the redirector configuration.
class RedirDevice : public devtest::FakeDevice {
public:
    // The configuration is borrowed: the fixture deletes it, so the device must be gone before
    // that.
    explicit RedirDevice(CConnectionCfg* cfg) : FakeDevice(nullptr), m_cfg(cfg) {}
    CConnectionCfg* GetConnectionCfg() override { return m_cfg; }

private:
    CConnectionCfg* m_cfg;
};

// What the remote device answers per command, and the commands it ran.
struct RemoteScript {
    // A default answer is result 0 with nothing appended, which a command gets when the test has
    // set none.
    struct Answer {
        uint32_t result = 0;
        // Goes behind the request's own text in the reply, so a command sent without text gets
        // just this.
        std::string appended;
    };
    std::mutex lock;
    std::map<uint32_t, Answer> answers;
    std::vector<std::pair<uint32_t, std::string>> ran;  // command, text

    void Set(uint32_t command, Answer answer)
    {
        std::lock_guard guard(lock);
        answers[command] = std::move(answer);
    }
    // Takes the list out and leaves it empty, so a check sees the commands run since the last
    // call. Some tests call it just to drop what they do not check.
    std::vector<std::pair<uint32_t, std::string>> Ran()
    {
        std::lock_guard guard(lock);
        return std::exchange(ran, {});
    }
};

std::string AsText(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

using Ran = std::vector<std::pair<uint32_t, std::string>>;

// The order of the members matters: the device needs cfg, which the base constructor has set, and
// the command interface needs the device's address. They are destroyed in reverse, before the base
// deletes cfg.
class RedirCommands : public RedirCfg {
protected:
    RedirCommands() { plat::SetGuiThread(); }
    // The time-out is static and would outlast the test that shortened it, so it is set to 50000
    // ms here, also after a test that ended at a failed assertion.
    ~RedirCommands() override { CRedirectorCommCmdInterface::SetRequestTimeoutMs(50000); }

    // The remote program with device 5 that runs what the script says.
    void StartRemote(sim::CommandFault fault = sim::CommandFault::None, int delayMs = 0)
    {
        sim::RemoteMainOptions options;
        options.commandFault = fault;
        options.replyDelayMs = delayMs;
        // The callback keeps its own shared pointer to the script. The peer belongs to the base
        // class and is destroyed after this class's members, so a plain reference could be left
        // dangling.
        options.runCommand = [s = script](uint32_t id, uint32_t command, const std::string& text, uint32_t& result,
                                          std::string& out) {
            // For another id the callback leaves before it touches the script, so such a command
            // is not recorded.
            if (id != 5)
                return false;
            std::lock_guard guard(s->lock);
            s->ran.emplace_back(command, text);
            const RemoteScript::Answer answer = s->answers[command];
            result = answer.result;
            out = text + answer.appended;
            return true;
        };
        StartPeer(std::move(options));
    }
    uint32_t Run(CommCmdTp command, const std::string& text)
    {
        // The buffer carries the request out and the reply back. Without emptying it, the last
        // reply would be sent along with the new text.
        buffer.DeleteHead(buffer.GetSize());
        if (!text.empty()) {
            EXPECT_TRUE(buffer.AddTail(text.data(), uint32_t(text.size())));
        }
        return commands.ExecuteCommand(command, true, &buffer);
    }

    std::shared_ptr<RemoteScript> script = std::make_shared<RemoteScript>();
    RedirDevice device{cfg};
    CCongreteCommCmdInterface commands{&device, CommCmdInterfaceRedirector};
    CGlbMem buffer;
};

}  // namespace

// Each plain command opens the remote device, then runs there; an empty or
// unreadable reply is 0x40006, a remote failure is the result.
TEST_F(RedirCommands, RemotePairsGiveTheRemoteResult)
{
    struct Case {
        sim::CommandFault fault;
        int deviceId;
        uint32_t remoteResult;
        uint32_t result;
    } const cases[] = {
        {sim::CommandFault::None, 5, 0, 0},
        {sim::CommandFault::None, 5, 0x30008, 0x30008},
        {sim::CommandFault::None, 6, 0, kUnexpectedLength},  // unknown to the remote program
        {sim::CommandFault::ShortPayload, 5, 0, kUnexpectedLength},
        {sim::CommandFault::TextBeyondData, 5, 0, kUnexpectedLength},
    };
    for (const Case& c : cases) {
        StartRemote(c.fault);
        cfg->Settings().DeviceID = c.deviceId;
        for (const CommCmdTp command : {cmdLogin, cmdLogout, cmdStartMeasuring, cmdStopMeasuring, cmdStopAndClear,
                                        cmdRestart}) {
            // Answers stay in the script from case to case, so the one for this command is
            // replaced before it runs.
            script->Set(command, {c.remoteResult, ""});
            EXPECT_EQ(commands.ExecuteCommand(command, true, nullptr), c.result) << command << " " << c.deviceId;
            if (c.deviceId == 5) {
                // This holds for the damaged replies too: the caller gets an error although the
                // remote side did run both commands.
                EXPECT_EQ(script->Ran(), (Ran{{cmdOpen, ""}, {command, ""}})) << command;
            }
        }
        // The next remote program is reached through a new connection.
        commands.ExecuteCommand(cmdClose, true, nullptr);
        // The close is recorded as well, and left in the list it would spoil the first check of
        // the next case.
        script->Ran();
    }
}

TEST_F(RedirCommands, StartAtATimeSendsItsTextFormattedAnew)
{
    StartRemote();
    // The text is read as a time and written out again, so single digits gain a zero and the words
    // behind it are dropped.
    EXPECT_EQ(Run(cmdStartAtTime, "TimeToStart:2024:5:6:7:8:9 and more"), comm::kOk);
    const std::string text = "TimeToStart:2024:05:06:07:08:09";
    EXPECT_EQ(script->Ran(), (Ran{{cmdOpen, ""}, {cmdStartAtTime, text}}));
    // Code 0x0227, length, device 5, command 7 and text size, four bytes each with the low byte
    // first. The length counts what follows it: 12 bytes of numbers and 31 of text make 43, or
    // 0x2B.
    EXPECT_EQ(AsText(peer->Received().back()),
              std::string("\x27\x02\x00\x00\x2B\x00\x00\x00\x05\x00\x00\x00\x07\x00\x00\x00\x1F\x00\x00\x00", 20) +
                  text);

    const std::string interval = "TimeToStartIntervall:2000:02:01:00:30:00TimeToStopIntervall:2000:02:01:02:00:00";
    EXPECT_EQ(Run(cmdStartInInterval, interval), comm::kOk);
    EXPECT_EQ(script->Ran(), (Ran{{cmdOpen, ""}, {cmdStartInInterval, interval}}));
    // Refused here before anything goes out.
    const std::string backwards =
        "TimeToStartIntervall:2000:02:01:02:00:00TimeToStopIntervall:2000:02:01:00:30:00";
    // The start at 02:00 lies after the stop at 00:30. The text after this one has the wrong
    // keyword and gets a result of its own.
    EXPECT_EQ(Run(cmdStartInInterval, backwards), comm::kInvalidArgument);
    EXPECT_EQ(Run(cmdStartAtTime, "TimeToSet:2024:05:06:07:08:09"), kNoStartTime);
    // Not even the remote open went out, so both texts are checked before the device is opened.
    EXPECT_TRUE(script->Ran().empty());
}

TEST_F(RedirCommands, TransmissionRequestsAndCloseGoToTheRemoteProgram)
{
    StartRemote();
    EXPECT_EQ(commands.ExecuteCommand(cmdRemoteStartTransmission, true, nullptr), comm::kOk);
    // Code 0x0203, a length of 2 and the mode in two bytes. The stop request, 0x0204, has a length
    // of 0 and ends there.
    EXPECT_EQ(AsText(peer->Received().back()), std::string("\x03\x02\x00\x00\x02\x00\x00\x00\x00\x00", 10));
    EXPECT_EQ(peer->LastMode(), 0);
    EXPECT_EQ(commands.ExecuteCommand(cmdRemoteStopTransmission, true, nullptr), comm::kOk);
    EXPECT_EQ(AsText(peer->Received().back()), std::string("\x04\x02\x00\x00\x00\x00\x00\x00", 8));
    EXPECT_TRUE(cfg->GetPort()->IsOpen());

    EXPECT_EQ(commands.ExecuteCommand(cmdClose, true, nullptr), comm::kOk);
    // The two transmission requests do not reach the callback, so they are not in the list. The
    // close does, and without an open before it.
    EXPECT_EQ(script->Ran(), (Ran{{cmdClose, ""}}));
    EXPECT_FALSE(cfg->GetPort()->IsOpen());
    EXPECT_FALSE(commands.CanExecuteCommand(cmdMeasuredValues));
    EXPECT_EQ(commands.ExecuteCommand(cmdMeasuredValues, true, nullptr), kNotSupported);
    // Start, stop and close make three; the refused command sent nothing.
    EXPECT_EQ(peer->Received().size(), 3u);
}

// The commands whose text comes back: parameters, clock, identification, status.
TEST_F(RedirCommands, TextsComeBackFromTheRemoteDevice)
{
    StartRemote();
    const std::string params = "[NetworkParameter]\rType=3\r";
    script->Set(cmdReceiveDevicePar, {0, params});
    EXPECT_EQ(Run(cmdReceiveDevicePar, ""), comm::kOk);
    EXPECT_EQ(MemBytes(buffer), params);
    // Receiving parameters does more than fill the buffer: the device reads the text too and drops
    // its channel lists. Sending them below makes it read the text a second time.
    EXPECT_EQ(device.asciiRead, std::vector<std::string>{params});
    EXPECT_EQ(device.channelListsDeleted, 1);

    EXPECT_EQ(Run(cmdSendDevicePar, params), comm::kOk);
    EXPECT_EQ(device.asciiRead.size(), 2u);
    script->Ran();

    EXPECT_EQ(Run(cmdSetTime, "TimeToSet:2025:03:07:14:30:15"), comm::kOk);
    const Ran ran = script->Ran();
    // The size is asserted because the fixed indices below would otherwise reach past the end of a
    // shorter list.
    ASSERT_EQ(ran.size(), 5u);  // open and login, the time, open and logout
    EXPECT_EQ(ran[1].first, cmdLogin);
    // The time text has 29 characters, and the explicit length of 30 keeps the zero in the string.
    // The start time above travels without one.
    const std::string sent("TimeToSet:2025:03:07:14:30:15\0", 30);  // the remote side reads it to the zero
    EXPECT_EQ(ran[2], (std::pair<uint32_t, std::string>{cmdSetTime, sent}));
    EXPECT_EQ(ran[4].first, cmdLogout);

    script->Set(cmdIdentification, {0, "g00062ID"});
    EXPECT_EQ(Run(cmdIdentification, ""), comm::kOk);
    EXPECT_EQ(MemBytes(buffer), "g00062ID");

    script->Set(cmdDeviceState, {0, "[Status]\rMeasState=Running\r"});
    EXPECT_EQ(Run(cmdDeviceState, ""), comm::kOk);
    EXPECT_EQ(MemBytes(buffer), "[Status]\rMeasState=Running\r");
    // A remote failure reaches the caller, without a text.
    script->Set(cmdDeviceState, {0x30008, "[Status]\r"});
    EXPECT_EQ(Run(cmdDeviceState, ""), 0x30008u);
    // The scripted answer has a text beside its error, so an empty buffer shows that the text was
    // held back.
    EXPECT_TRUE(MemBytes(buffer).empty());
    script->Set(cmdIdentification, {0x30008, "g00062ID"});
    EXPECT_EQ(Run(cmdIdentification, ""), 0x30008u);
    EXPECT_TRUE(MemBytes(buffer).empty());
}

// A remote program that does not answer in time: the command ends with the
// time-out, and a start time sends nothing after the failed remote open.
TEST_F(RedirCommands, RequestsEndAtTheirTimeOut)
{
    // The peer waits 20 seconds, far beyond the 300 ms and 200 ms set below, so no reply can come
    // in time.
    StartRemote(sim::CommandFault::None, 20000);
    CRedirectorCommCmdInterface::SetRequestTimeoutMs(300);
    // The margin is shared beyond this test, so it is put back right after the command and before
    // the checks.
    redir::RedirWaits().replyMarginMs = 200;
    const auto start = std::chrono::steady_clock::now();
    const uint32_t result = Run(cmdStartAtTime, "TimeToStart:2024:05:06:07:08:09");
    redir::RedirWaits().replyMarginMs = 10000;
    EXPECT_LT(std::chrono::steady_clock::now() - start, plat::testing::Scaled(std::chrono::seconds(5)));
    EXPECT_NE(result, comm::kOk);
    // A reply that never came must not look like one that came damaged.
    EXPECT_NE(result, kUnexpectedLength);
    EXPECT_EQ(peer->Received().size(), 1u);
}
