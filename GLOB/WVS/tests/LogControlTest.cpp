/*
 * Checks how processes switch each other's trace and log output through a shared memory block. An
 * agent joins the block with Init, queues commands addressed to a process id, and applies those
 * meant for its own process when UpdateLocalState is called; nothing changes before that call. The
 * tests open a second view of the same block to look at its bytes, command count and process list,
 * and judge applied commands by what reaches stderr or the log files. Further tests cover a block
 * that cannot be opened, forked or killed processes, and the settings file read on joining.
 */
#include "PLATFORM/system/ModulePath.h"
#include "PLATFORM/testing/ScopedEnv.h"
#include "WVS/log/Log.h"
#include "WVS/log/LogControlBlock.h"
#include "WVS/log/LogStuff.h"
#include "WVS/tests/LogTestSupport.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

using namespace zebutil;
using plat::testing::TempDir;

namespace {

// A control agent of this process on a block of the test's own.
class LogControl : public zebtest::LogTest {
protected:
    // Joins the block as a library at `module` would (its settings file beside it).
    CLogStuff& Agent()
    {
        // The agent has no slot in the block until Init has run, so a test calls Agent() once
        // before it uses the member directly.
        agent.Init(tmp.File("libZeb_Util.so").c_str());
        return agent;
    }
    // Tells whether tracing is on by sending one message and reading stderr back. Any other output
    // in between would also make this false.
    bool Traces()
    {
        zebtest::StderrCapture capture(tmp.File("stderr"));
        TrcMsg("t");
        return capture.Text() == "t";
    }

    const uint32_t self = static_cast<uint32_t>(getpid());
    // Must stay declared before the agent, which is constructed from this name and destroyed
    // before it.
    zebtest::PrivateBlockName name;
    CLogStuff agent{name.Get()};
};

TEST_F(LogControl, CommandBytesOnAFreshBlock)
{
    // 1234 is 0x04D2, found below as the bytes D2 04 at offset 8 of the command slot, with the
    // state 1 at offset 12.
    Agent().SetTrcState(1234, 1);
    LogControlBlock view(name.Get());
    ASSERT_TRUE(view.IsValid());
    const uint8_t* b = view.Bytes();
    EXPECT_EQ(b[0], 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(b + 0x008), "LSZebUtil_0");
    int32_t writeIndex;
    // After the first command the index is 0 and the command sits in the first slot, so the index
    // names the slot last written, not the next free one.
    std::memcpy(&writeIndex, b + 0x01C, 4);
    EXPECT_EQ(writeIndex, 0);
    const uint8_t slot[20] = {0, 0, 0, 0, 0, 0, 0, 0, 0xD2, 0x04, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(std::memcmp(b + 0x020, slot, sizeof slot), 0);
    uint32_t pid;
    std::memcpy(&pid, b + 0xA20 + 8, 4);
    EXPECT_EQ(pid, self);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 0xA20 + 12)),
              std::filesystem::path(plat::ExecutablePath()).filename().string());
}

// A command names a log file, so no other user may write into our block.
TEST_F(LogControl, BlockIsTheUsersOwn)
{
    {
        // The changed variable lasts for this scope only. The expected name contains the user id,
        // so two users do not meet in one block by default.
        plat::testing::ScopedEnv unset("ZEB_UTIL_SHM", "");
        EXPECT_EQ(LogControlBlock::DefaultName(), "/ZebUtilCtl." + std::to_string(getuid()));
    }
    LogControlBlock block(name.Get());
    ASSERT_TRUE(block.IsValid());
    // Without O_CREAT this can only open the block made above, so the mode and size are those its
    // creator gave it.
    const int fd = shm_open(name.Get().c_str(), O_RDONLY | O_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    struct stat st{};
    ASSERT_EQ(fstat(fd, &st), 0);
    close(fd);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 4096);
}

TEST_F(LogControl, RefusedCommandsQueueNothing)
{
    Agent();
    LogControlBlock view(name.Get());
    // A nonzero mask needs a file name; only switching off, with mask 0, goes without one.
    // Negative masks and states are refused as well.
    agent.SetLogState(self, 5, nullptr);
    agent.SetLogState(self, -1, "x.log");
    agent.SetTrcState(self, -2);
    CLogStuff stranger(name.Get());  // never joined: has no slot
    stranger.SetTrcState(self, 1);
    EXPECT_EQ(view.CommandCount(), 0u);
}

TEST_F(LogControl, CommandForAnotherProcessIsSkipped)
{
    Agent().SetTrcState(self + 1, 1);
    agent.UpdateLocalState();
    EXPECT_FALSE(Traces());
    // The reader has to get past the foreign command to reach this one.
    agent.SetTrcState(self, 1);
    agent.UpdateLocalState();
    EXPECT_TRUE(Traces());
}

// Each command names its own log file; the files that exist afterwards show
// which commands were applied, in which order.
TEST_F(LogControl, TenAndElevenUnseenCommands)
{
    for (int queued : {10, 11}) {
        SCOPED_TRACE(queued);
        TempDir logs;
        Agent();
        // Nothing is applied while these are queued, so the block has to hold them all until the
        // single update below.
        for (int i = 0; i < queued; ++i)
            agent.SetLogState(self, 1, logs.File(std::to_string(i)).c_str());
        agent.UpdateLocalState();
        // The block keeps the last ten commands. With 11 queued, i >= 1 holds for all but file 0,
        // whose command was overwritten and so never created its file.
        for (int i = 0; i < queued; ++i)
            EXPECT_EQ(access(logs.File(std::to_string(i)).c_str(), F_OK) == 0, i >= queued - 10) << i;
        LogErr("last");
        EXPECT_NE(TempDir::Read(logs.File(std::to_string(queued - 1))).find("last"), std::string::npos);
    }
}

TEST_F(LogControl, TraceAndLogCommands)
{
    // The file is not empty, so no header is written and the whole contents can be compared at the
    // end.
    const std::string file = tmp.Write("ctl.log", "x\r\n");
    // 257 is 256 + 1, so the mask includes class 256 used below.
    Agent().SetLogState(self, 257, file.c_str());
    agent.UpdateLocalState();
    LogMsgLn(256, "tel");
    agent.SetLogState(self, 0, nullptr);
    agent.UpdateLocalState();
    LogMsgLn(256, "gone");
    agent.SetTrcState(self, 1);
    agent.UpdateLocalState();
    EXPECT_TRUE(Traces());
    agent.SetTrcState(self, 0);
    agent.UpdateLocalState();
    EXPECT_FALSE(Traces());
    EXPECT_EQ(TempDir::Read(file), "x\r\ntel\r\n");
}

TEST_F(LogControl, UnusableBlockLeavesTheLocalSwitches)
{
    const std::string file = tmp.File("local.log");
    std::string complaint;
    {
        zebtest::StderrCapture capture(tmp.File("stderr"));
        CLogStuff broken("/no/such/folder");
        broken.Init(tmp.File("libZeb_Util.so").c_str());
        broken.SetTrcState(self, 1);
        broken.UpdateLocalState();
        complaint = capture.Text();
    }
    // Three calls on the broken block give one line of complaint in total.
    EXPECT_EQ(std::count(complaint.begin(), complaint.end(), '\n'), 1) << complaint;
    EnableLogOutput(1, file.c_str());
    LogErr("local");
    EXPECT_NE(TempDir::Read(file).find("local\r\n"), std::string::npos);
}

TEST_F(LogControl, ForkedChildLeavesTheParentsSlot)
{
    // On the heap, so that child and parent can each destroy their copy at a chosen moment.
    auto* parent = new CLogStuff(name.Get());
    parent->Init(tmp.File("libZeb_Util.so").c_str());
    const pid_t child = fork();
    if (child == 0) {
        delete parent;  // as the child's exit would
        // Leaves without running the test program's exit handlers or the fixture's destructors in
        // the child.
        _exit(0);
    }
    ASSERT_GT(child, 0);
    // The child's delete has to be over before the process list is read.
    waitpid(child, nullptr, 0);
    LogControlBlock view(name.Get());
    const auto list = view.Processes();
    EXPECT_EQ(list.size(), 1u);
    EXPECT_TRUE(!list.empty() && list.front().processId == self);
    delete parent;
    EXPECT_TRUE(view.Processes().empty());
}

// The creator dies between making the block and marking it ready.
TEST_F(LogControl, HalfMadeBlockOfADeadCreatorIsMadeAgain)
{
    int stopped[2];
    ASSERT_EQ(pipe(stopped), 0);
    const pid_t creator = fork();
    if (creator == 0) {
        // The callback runs while the block exists but is not yet marked ready. It reports through
        // the pipe and then holds the child at that point.
        LogControlBlock block(name.Get(), [&] {
            (void)!write(stopped[1], "s", 1);
            for (;;)
                pause();  // killed here
        });
        _exit(1);
    }
    ASSERT_GT(creator, 0);
    char mark = 0;
    // Blocks until the child has reached the callback, so the kill cannot come too early.
    ASSERT_EQ(read(stopped[0], &mark, 1), 1);
    close(stopped[0]);
    close(stopped[1]);
    // SIGKILL cannot be caught, so the child cleans nothing up and the block stays half made.
    kill(creator, SIGKILL);
    // Reaping the child makes sure its process id is gone before the agent meets the block.
    waitpid(creator, nullptr, 0);

    Agent();
    ASSERT_TRUE(agent.SetTrcState(self, 1));
    agent.UpdateLocalState();
    EXPECT_TRUE(Traces());
}

struct SettingsCase {
    const char* name;
    std::string ini;
    bool traces;
    bool logsClass256;
};

TEST_F(LogControl, SettingsFile)
{
    const std::string logFile = tmp.File("set.log");
    // Logging needs both a mask and a file; either alone logs nothing.
    const std::vector<SettingsCase> cases = {
        {"mask and file", "[Logging]\r\nEnabled=257\r\nLogFile=" + logFile + "\r\n", false, true},
        {"mask without file", "[Logging]\r\nEnabled=3\r\n", false, false},
        {"file without mask", "[Logging]\r\nLogFile=" + logFile + "\r\n", false, false},
        {"trace", "[Trace]\r\nEnabled=1\r\n", true, false},
        {"no file at all", "", false, false},
    };
    for (const SettingsCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes what an earlier case logged, which would otherwise count for this one.
        std::remove(logFile.c_str());
        const std::string earlier = tmp.Write("earlier.log", "");
        EnableLogOutput(earlier.c_str());  // the settings replace this
        DisableTraceOutput();
        if (!c.ini.empty())
            tmp.Write("libZeb_Util.Ini", c.ini);
        else
            std::remove(tmp.File("libZeb_Util.Ini").c_str());
        // A new object each time, since the settings are read when it joins.
        CLogStuff fresh(name.Get());
        fresh.Init(tmp.File("libZeb_Util.so").c_str());

        EXPECT_EQ(Traces(), c.traces);
        LogMsgLn(256, "tel");
        const std::string logged = TempDir::Read(logFile);
        EXPECT_EQ(logged.find("tel\r\n") != std::string::npos, c.logsClass256) << logged;
        // The earlier file stays empty even where the settings name no file, so joining drops the
        // previous log output in every case.
        EXPECT_EQ(TempDir::Read(earlier).find("tel"), std::string::npos);
    }
}

}  // namespace
