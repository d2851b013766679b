/*
 * Runs zeb-logctl and zeb-errtexts as child processes and judges them by exit status, output and
 * the files they leave. The tests go through Start, which collects standard output from the
 * process and standard error from a file in the fixture's temporary folder. They expect status 0
 * for success, 2 for a bad or missing argument, and 1 when the arguments are well formed but what
 * they name cannot be used.
 */
#include "PLATFORM/testing/TempDir.h"
#include "WVS/tests/LogTestSupport.h"
#include "WVS/tests/SpawnedProcess.h"

#include <sys/wait.h>

#include <filesystem>

using plat::testing::TempDir;

namespace {

struct ToolRun {
    int status;  // exit code, or -1 after a signal
    std::string out;
    std::string err;
};

class Tools : public plat::testing::TempDirTest {
protected:
    ToolRun Start(std::vector<std::string> args)
    {
        const std::string errFile = tmp.File("stderr");
        zebtest::Process tool(block.Get(), std::move(args), {}, errFile);
        ToolRun run;
        // Reading to the end comes before Wait: the other way round, a tool with more output than
        // a pipe holds would block while the test waits for its exit.
        run.out = tool.ReadAll();
        const int status = tool.Wait();
        // Exit codes lie between 0 and 255, so -1 cannot pass for an expected status.
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.err = TempDir::Read(errFile);
        return run;
    }

    // A process id nobody has: a child that has ended and was collected.
    static std::string EndedProcessId()
    {
        const pid_t child = fork();
        // _exit skips the exit handlers and stdio buffers inherited from the test process, whose
        // pending output would otherwise be written twice.
        if (child == 0)
            _exit(0);
        // Until it is collected, an ended child remains a zombie and its id still counts as
        // existing.
        waitpid(child, nullptr, 0);
        return std::to_string(child);
    }

    zebtest::PrivateBlockName block;
};

TEST_F(Tools, HelpAndBadArguments)
{
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string named;  // the argument the message names; empty for --help
    };
    // The id of a live process, so in the cases using it the complaint must concern the other
    // argument.
    const std::string self = std::to_string(getpid());
    const std::vector<Case> cases = {
        {{"zeb-logctl", "--help"}, 0, ""},
        {{"zeb-logctl", "dump"}, 2, "dump"},
        {{"zeb-logctl", "list", "all"}, 2, "all"},
        {{"zeb-logctl", "trace", self, "maybe"}, 2, "maybe"},
        {{"zeb-logctl", "trace", "x", "on"}, 2, "x"},
        {{"zeb-logctl", "log", self, "-1", "f"}, 2, "-1"},
        {{"zeb-logctl", "log", self, "off", "now"}, 2, "now"},
        {{"zeb-errtexts", "--help"}, 0, ""},
        {{"zeb-errtexts", "--fast", "a", "b"}, 2, "--fast"},
        {{"zeb-errtexts", "--version", "a"}, 2, "a"},
        {{"zeb-errtexts", "a", "b", "c"}, 2, "c"},
        {{"zeb-errtexts", "--plain", "a", "b"}, 2, "b"},
    };
    for (const Case& c : cases) {
        const ToolRun run = Start(c.args);
        // Every case has a program and at least one argument, so args[1] exists; the call without
        // arguments is tried in the second loop, which does not index.
        SCOPED_TRACE(c.args[1] + (c.args.size() > 2 ? " " + c.args[2] : ""));
        EXPECT_EQ(run.status, c.status);
        const std::string& usage = c.named.empty() ? run.out : run.err;
        EXPECT_EQ(usage.find("usage: " + c.args[0]) != std::string::npos, true) << usage;
        if (!c.named.empty()) {
            EXPECT_EQ(run.out, "");
            // The argument must appear in quotes, since a bare "a" or "x" would be found in almost
            // any message.
            EXPECT_NE(run.err.find("\"" + c.named + "\""), std::string::npos) << run.err;
        }
    }
    for (const auto& missing : std::vector<std::vector<std::string>>{{"zeb-logctl"}, {"zeb-logctl", "log", self},
                                                                     {"zeb-errtexts", "only-one"}}) {
        const ToolRun run = Start(missing);
        EXPECT_EQ(run.status, 2) << missing.back();
        EXPECT_NE(run.err.find("missing"), std::string::npos) << run.err;
    }
}

TEST_F(Tools, MissingInputsFailNamingThem)
{
    const std::string gone = EndedProcessId();
    for (const char* state : {"on", "off"}) {
        const ToolRun run = Start({"zeb-logctl", "trace", gone, state});
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(gone), std::string::npos) << run.err;
    }
    const ToolRun log = Start({"zeb-logctl", "log", gone, "1", tmp.File("x.log")});
    EXPECT_EQ(log.status, 1);

    const std::string out = tmp.File("ZebErrTexts.Bin");
    const ToolRun noFolder = Start({"zeb-errtexts", tmp.File("no-such-folder"), out});
    EXPECT_EQ(noFolder.status, 1);
    EXPECT_NE(noFolder.err.find(tmp.File("no-such-folder")), std::string::npos) << noFolder.err;
    // This folder exists but holds no component text files; the tool must name it and leave no
    // output file behind.
    const ToolRun emptyFolder = Start({"zeb-errtexts", tmp.Path(), out});
    EXPECT_EQ(emptyFolder.status, 1);
    EXPECT_NE(emptyFolder.err.find(tmp.Path()), std::string::npos) << emptyFolder.err;
    EXPECT_FALSE(std::filesystem::exists(out));
    const ToolRun noFile = Start({"zeb-errtexts", "--plain", out});
    EXPECT_EQ(noFile.status, 1);
    EXPECT_NE(noFile.err.find(out), std::string::npos) << noFile.err;
}

// A program reading the old combined file keeps it whole: the new one is a new file.
TEST_F(Tools, CombinedFileIsReplacedNotOverwritten)
{
    tmp.Write("texts/ErrCommSerial.Txt", "[17]\r\nUK=Timeout\r\n");
    const std::string out = tmp.Write("ZebErrTexts.Bin", "old contents");
    // The second link keeps the old file reachable under another name, as an open handle would for
    // a reader. Writing into the old file would show through this link; putting a new file in its
    // place does not.
    std::filesystem::create_hard_link(out, tmp.File("reader's view"));
    ASSERT_EQ(Start({"zeb-errtexts", tmp.File("texts"), out}).status, 0);
    EXPECT_EQ(TempDir::Read(tmp.File("reader's view")), "old contents");
    EXPECT_NE(TempDir::Read(out), "old contents");
}

}  // namespace
