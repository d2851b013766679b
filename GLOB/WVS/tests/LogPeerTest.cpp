/*
 * Checks how processes share one log control block, with the tests on one side and real child
 * processes on the other. A test makes a private block name, starts peers on it, steers them with
 * text commands and then looks at the block, the log file or the exit status. Settings reach a
 * peer through the block, through the control program or from a file beside the library. Later
 * tests kill peers, let them die holding the lock, or have them write to one file at once.
 */
#include "WVS/log/Log.h"
#include "WVS/log/LogControlBlock.h"
#include "WVS/log/LogStuff.h"
#include "WVS/tests/LogTestSupport.h"
#include "WVS/tests/SpawnedProcess.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>

using namespace zebutil;
using plat::testing::TempDir;

namespace {

// The peer program (tests/peer), once it has joined the block.
class Peer : public zebtest::Process {
public:
    explicit Peer(const std::string& blockName, std::vector<std::string> env = {})
        : Process(blockName, {"zeb_log_peer"}, std::move(env))
    {
        // The constructor returns only after the peer has reported itself, so a test may look for
        // it in the block at once. Searching from position 0 accepts the word only at the start of
        // the line.
        if (ReadLine().rfind("ready", 0) != 0)
            throw std::runtime_error("peer did not start");
    }
};

// Asks the block again on each call, so the answer holds for that moment only. An empty name
// matches on the process id alone.
bool Listed(LogControlBlock& block, uint32_t pid, const std::string& name = {})
{
    const auto list = block.Processes();
    return std::any_of(list.begin(), list.end(), [&](const LSProcIDTp& p) {
        return p.processId == pid && (name.empty() || name == p.appName);
    });
}

class LogPeer : public zebtest::LogTest {
protected:
    // As a fixture member it outlives the peers and blocks local to a test body, so the name is
    // removed after they are gone.
    zebtest::PrivateBlockName name;
};

TEST_F(LogPeer, ListedUnderItsNameUntilItExits)
{
    Peer peer(name.Get());
    LogControlBlock block(name.Get());
    EXPECT_TRUE(Listed(block, peer.Pid(), "zeb_log_peer"));
    const uint32_t pid = peer.Pid();
    peer.Send("exit");
    // Waiting comes first: the slot can be expected empty only once the peer has ended.
    EXPECT_EQ(peer.Wait(), 0);
    EXPECT_FALSE(Listed(block, pid));
}

TEST_F(LogPeer, LogCommandReachesThePeer)
{
    Peer peer(name.Get());
    CLogStuff agent(name.Get());
    agent.Init(tmp.File("libZeb_Util.so").c_str());
    const std::string file = tmp.File("peer.log");
    // 257 is 256 + 1, so it shares a bit with 256 but none with 2. Of the two texts sent below,
    // only the first may reach the file.
    agent.SetLogState(peer.Pid(), 257, file.c_str());
    ASSERT_EQ(peer.Ask("log 256 telephony"), "ok");
    ASSERT_EQ(peer.Ask("log 2 unlogged"), "ok");
    const std::string text = TempDir::Read(file);
    EXPECT_EQ(text.rfind("Zeb-Logfile - created on ", 0), 0u);
    // The header ends with a blank line, and the 4 skips its two line ends. Comparing the whole
    // remainder also catches an extra line.
    EXPECT_EQ(text.substr(text.find("\r\n\r\n") + 4), "telephony\r\n");
}

TEST_F(LogPeer, ControlProgramSwitchesThePeer)
{
    Peer peer(name.Get());
    const std::string pid = std::to_string(peer.Pid());
    const std::string file = tmp.File("tool.log");
    const auto run = [&](std::vector<std::string> args) {
        args.insert(args.begin(), "zeb-logctl");
        zebtest::Process tool(name.Get(), args);
        const std::string out = tool.ReadAll();
        return std::make_pair(tool.Wait(), out);
    };
    EXPECT_EQ(run({"log", pid, "257", file}).first, 0);
    ASSERT_EQ(peer.Ask("log 256 telephony"), "ok");
    EXPECT_EQ(run({"log", pid, "off"}).first, 0);
    ASSERT_EQ(peer.Ask("log 256 dropped"), "ok");
    const std::string text = TempDir::Read(file);
    EXPECT_EQ(text.substr(text.find("\r\n\r\n") + 4), "telephony\r\n");

    const std::string list = run({"list"}).second;
    EXPECT_EQ(list.rfind(pid + "\tzeb_log_peer\n", 0), 0u) << list;  // slot order: the tool came later
    EXPECT_NE(list.find("\tzeb-logctl\n"), std::string::npos) << list;
    // A negative level, an unknown switch word, a process id that is no number and a missing
    // argument each have to end with exit code 2.
    for (const auto& bad : std::vector<std::vector<std::string>>{
             {"log", pid, "-1", file}, {"trace", pid, "maybe"}, {"trace", "x", "on"}, {"log", pid}})
        EXPECT_EQ(WEXITSTATUS(run(bad).first), 2);
}

// The library's entry reads the settings file and the error texts beside the
// library file that was loaded: here a copy of it in the test's folder.
TEST_F(LogPeer, LibraryStartsFromItsOwnFolder)
{
    const std::string library = "libZeb_Util.so";
    std::filesystem::copy_file(plat::ExecutableDir() + "/" + library, tmp.File(library));
    const std::string file = tmp.File("settings.log");
    tmp.Write("libZeb_Util.Ini", "[Logging]\r\nEnabled=257\r\nLogFile=" + file + "\r\n");
    tmp.Write("ErrCommSerial.Txt", "[8]\r\nUK=Port missing here\r\n");

    // The search path makes the loader find the copy, so both text files must be in place before
    // the peer starts. Nothing here sets the log state through the block.
    Peer peer(name.Get(), {"LD_LIBRARY_PATH=" + tmp.Path()});
    EXPECT_EQ(peer.Ask("text 196616"), "Port missing here");  // 0x30008
    ASSERT_EQ(peer.Ask("log 256 telephony"), "ok");
    const std::string text = TempDir::Read(file);
    EXPECT_EQ(text.substr(text.find("\r\n\r\n") + 4), "telephony\r\n");
}

TEST_F(LogPeer, MutexOfAPeerThatDiedHoldingItStaysUsable)
{
    Peer peer(name.Get());
    peer.Send("lock");
    // Once Wait returns the owner is dead, so the first Lock below meets a mutex that nobody
    // released.
    EXPECT_EQ(WEXITSTATUS(peer.Wait()), 3);
    LogControlBlock block(name.Get());
    for (int i = 0; i < 2; ++i) {  // made consistent by the first, plain for the second
        ASSERT_TRUE(block.Lock());
        block.Unlock();
    }
}

TEST_F(LogPeer, SlotOfAKilledPeerIsReclaimedAtTheNextJoin)
{
    LogControlBlock block(name.Get());
    std::vector<std::unique_ptr<Peer>> peers;
    for (int i = 0; i < kLogProcessSlots; ++i)
        peers.push_back(std::make_unique<Peer>(name.Get()));
    const uint32_t killed = peers.front()->Pid();
    peers.front()->Kill();
    // A killed process cannot clear its own slot, so it stays listed until another one joins.
    EXPECT_TRUE(Listed(block, killed));

    block.Join(static_cast<uint32_t>(getpid()));
    EXPECT_FALSE(Listed(block, killed));
    EXPECT_TRUE(Listed(block, static_cast<uint32_t>(getpid())));  // the table was full
}

// The agent outlives the static destructors that run at exit.
TEST_F(LogPeer, LogCallsWhileTheProcessEnds)
{
    // Whether logging collides with the end of the process depends on timing, hence several runs.
    for (int run = 0; run < 3; ++run) {
        Peer peer(name.Get());
        peer.Send("exit-logging 4");
        const int status = peer.Wait();
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "run " << run << ": " << status;
    }
}

TEST_F(LogPeer, ConcurrentWritersAppendWholeLines)
{
    constexpr int kThreads = 4, kLines = 2000;
    const std::string file = tmp.File("shared.log");
    Peer a(name.Get()), b(name.Get());
    const std::string flood = "flood " + file + " " + std::to_string(kThreads) + " " + std::to_string(kLines);
    // Both commands go out before either answer is read; otherwise the second peer would start
    // after the first had finished.
    a.Send(flood);
    b.Send(flood);
    ASSERT_EQ(a.ReadLine(), "ok");
    ASSERT_EQ(b.ReadLine(), "ok");

    std::istringstream text(TempDir::Read(file).substr(TempDir::Read(file).find("\r\n\r\n") + 4));
    std::map<std::string, int> perWriter;
    std::string line;
    int lines = 0;
    while (std::getline(text, line)) {
        ++lines;
        // getline removes the line feed, so a whole line still ends in a carriage return.
        ASSERT_TRUE(line.size() > 2 && line.back() == '\r') << line;
        ASSERT_NE(line.find(" L"), std::string::npos) << line;
        ASSERT_EQ(line.substr(line.find(" ....")), " .........................................\r") << line;
        ++perWriter[line.substr(0, line.find(" L"))];
    }
    // 2 peers with 4 threads of 2000 lines give 16000 lines from 8 writers.
    EXPECT_EQ(lines, 2 * kThreads * kLines);
    EXPECT_EQ(perWriter.size(), 2u * kThreads);
    for (const auto& [writer, count] : perWriter)
        EXPECT_EQ(count, kLines) << writer;
}

}  // namespace
