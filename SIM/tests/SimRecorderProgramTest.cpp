/*
 * Runs the zeb-simrecorder program as a child process and judges it from outside, by its exit
 * code, its two output streams and the telegrams it serves. Where the program keeps serving, a
 * test takes the first line it prints as the terminal path or TCP port, connects there and
 * exchanges telegrams built with sim::Frame. Where it ends by itself, RunToEnd collects the exit
 * code and both streams.
 */
#include "PLATFORM/testing/ChildProcess.h"
#include "PLATFORM/testing/FdIo.h"
#include "PLATFORM/testing/LoopbackListener.h"
#include "SIM/recorder/SimTelegram.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

using plat::testing::ChildProcess;

namespace {

const std::string kSimProgram = plat::testing::BesideTestProgram("zeb-simrecorder");

plat::testing::Finished RunToEnd(std::vector<std::string> args)
{
    return plat::testing::RunToEnd(kSimProgram, std::move(args));
}

}  // namespace

TEST(SimRecorderProgram, ServesAPseudoTerminalWithItsSwitches)
{
    ChildProcess program(kSimProgram, {"--pty", "--address", "2", "--ident", "PROGRAM", "--busy", "1"});
    const std::string path = program.NextLine();
    ASSERT_FALSE(path.empty());
    // O_NOCTTY keeps the terminal from becoming the controlling terminal of the test process.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0) << path;
    const std::string busy = sim::Frame(2, "b00000");
    // The data field has the 62 characters its header announces: 7 for PROGRAM and 55 spaces.
    const std::string answer = sim::Frame(2, "g00062PROGRAM" + std::string(55, ' '));
    plat::testing::WriteAll(fd, sim::Frame(2, "G00000"));
    EXPECT_EQ(plat::testing::ReadFor(fd, busy.size(), 5000), busy);
    // The first request used up the one busy answer of --busy 1, so the same request now gets the
    // real one.
    plat::testing::WriteAll(fd, sim::Frame(2, "G00000"));
    EXPECT_EQ(plat::testing::ReadFor(fd, answer.size(), 5000), answer);
    ::close(fd);
}

TEST(SimRecorderProgram, NamesEveryBadSwitchAndEndsWithTwo)
{
    struct Case {
        std::vector<std::string> args;
        const char* named;  // in the message on standard error
    };
    // The values fail in different ways: 300 is out of range, 2x has a character left after the
    // number, the twenty nines exceed 64 bits, and --gap comes last with no value after it.
    const Case cases[] = {
        {{"--pty", "--tcp"}, "--pty and --tcp"},
        {{}, "--pty or --tcp"},
        {{"--pty", "--address", "xyz"}, "--address: xyz"},
        {{"--pty", "--address", "300"}, "--address: 300"},
        {{"--pty", "--address", "2x"}, "--address: 2x"},
        {{"--pty", "--pace", "-5"}, "--pace: -5"},
        {{"--pty", "--pace", ""}, "--pace: "},
        {{"--pty", "--digits", "5"}, "--digits: 5"},
        {{"--pty", "--block", "0"}, "--block: 0"},
        {{"--pty", "--busy", "99999999999999999999"}, "--busy"},
        {{"--pty", "--chunk", "0"}, "--chunk: 0"},
        {{"--pty", "--gap"}, "--gap needs a value"},
        {{"--pty", "--file", "3"}, "--file: 3"},
        {{"--pty", "--file", "x=/dev/null"}, "--file: x=/dev/null"},
        {{"--pty", "--file", "3=/no/such/file"}, "/no/such/file"},
        {{"--pty", "--loud"}, "unknown switch --loud"},
        {{"--pty", "--transfer-fault", "late"}, "--transfer-fault: late"},
    };
    for (const Case& c : cases) {
        const plat::testing::Finished f = RunToEnd(c.args);
        EXPECT_EQ(f.exitCode, 2) << c.named;
        EXPECT_NE(f.err.find(c.named), std::string::npos) << f.err;
        EXPECT_NE(f.err.find("usage: zeb-simrecorder"), std::string::npos) << c.named;
        // Standard output has to stay empty here, because a caller takes its first line as the
        // path or port.
        EXPECT_EQ(f.out, "") << c.named;
    }
}

TEST(SimRecorderProgram, HelpGoesToStandardOutput)
{
    const plat::testing::Finished f = RunToEnd({"--help"});
    EXPECT_EQ(f.exitCode, 0);
    // A search with rfind limited to position 0 succeeds only when the text starts with the usage
    // line.
    EXPECT_EQ(f.out.rfind("usage: zeb-simrecorder", 0), 0u) << f.out;
    for (const char* fault : {"header-length", "header-type", "header-address", "partial-records", "bad-end",
                              "total-too-low", "total-too-high", "--slow", "--busy-command"})
        EXPECT_NE(f.out.find(fault), std::string::npos) << fault;
    EXPECT_EQ(f.err, "");
}

TEST(SimRecorderProgram, ServesTcpOneCallerAfterAnother)
{
    ChildProcess program(kSimProgram, {"--tcp", "--address", "0x11"});
    const std::string port = program.NextLine();
    ASSERT_FALSE(port.empty());
    const std::string answer = sim::Frame(0x11, "g00062SIMULATED RECORDER" + std::string(44, ' '));
    // The connection goes out of scope at the end of each turn, so the second caller comes after
    // the first has gone.
    for (int caller = 0; caller < 2; ++caller) {
        plat::testing::UniqueFd fd = plat::testing::ConnectLoopback(uint16_t(std::stoi(port)));
        ASSERT_TRUE(fd.IsOpen());
        plat::testing::WriteAll(fd.Get(), sim::Frame(0x11, "G00000"));
        EXPECT_EQ(plat::testing::ReadFor(fd.Get(), answer.size(), 5000), answer) << caller;
    }
}
