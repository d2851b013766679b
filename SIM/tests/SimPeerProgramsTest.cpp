#include "PLATFORM/testing/ChildProcess.h"
#include "PLATFORM/testing/FdIo.h"
#include "PLATFORM/testing/LoopbackListener.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

using plat::testing::ChildProcess;

namespace {

// Writes a request to the program's pseudo-terminal and reads the answer.
std::string Exchange(const std::string& program, std::vector<std::string> args, const std::string& request,
                     size_t answerSize)
{
    ChildProcess child(plat::testing::BesideTestProgram(program), std::move(args));
    const std::string path = child.NextLine();
    EXPECT_FALSE(path.empty()) << program;
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY);
    EXPECT_GE(fd, 0) << path;
    if (fd < 0)
        return {};
    plat::testing::WriteAll(fd, request);
    const std::string answer = plat::testing::ReadFor(fd, answerSize, 5000);
    ::close(fd);
    return answer;
}

// The signals a process catches with a handler, from /proc.
uint64_t CaughtSignals(int pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigCgt:", 0) == 0)
            return std::stoull(line.substr(7), nullptr, 16);
    ADD_FAILURE() << "no SigCgt for " << pid;
    return ~uint64_t(0);
}

uint64_t Bit(int signal) { return uint64_t(1) << (signal - 1); }

}  // namespace

// A handler would run on whichever thread the signal lands on, the line's
// serving thread too: the peers take SIGTERM and SIGINT as the products do,
// on a descriptor the main thread waits on, and end with 0 while serving.
TEST(SimPeerPrograms, EndOnAStopSignalWithoutAHandlerWhileServing)
{
    for (const char* program :
         {"zeb-simrecorder", "zeb-simquendor", "zeb-simvdew", "zeb-simdoran", "zeb-simkorvenr", "zeb-simmodem"}) {
        SCOPED_TRACE(program);
        ChildProcess child(plat::testing::BesideTestProgram(program), {"--tcp"});
        const std::string port = child.NextLine();
        ASSERT_FALSE(port.empty());
        const plat::testing::UniqueFd caller = plat::testing::ConnectLoopback(uint16_t(std::stoul(port)));
        ASSERT_TRUE(caller.IsOpen());
        ASSERT_TRUE(plat::testing::WriteAll(caller.Get(), "\r"));
        EXPECT_EQ(CaughtSignals(child.Pid()) & (Bit(SIGTERM) | Bit(SIGINT)), 0u);
        EXPECT_EQ(child.Kill(SIGTERM), 0);
    }
}

TEST(SimPeerPrograms, AnswerOnAPseudoTerminal)
{
    // A Quendor NAK, then the recorder's good telegram with its 7-bit sum.
    EXPECT_EQ(Exchange("zeb-simquendor", {"--pty", "--variant", "17", "--short", "0x15"}, "\x02" "ABC\x03", 3),
              "\x02\x15\x03");
    EXPECT_EQ(Exchange("zeb-simquendor", {"--pty", "--variant", "17", "--answer", "ABC"}, "\x02" "ABC\x03", 6),
              "\x02" "ABCF\x03");
    // VDEW: request status of link at address 5, the status frame back.
    EXPECT_EQ(Exchange("zeb-simvdew", {"--pty", "--address", "5"}, "\x10\x49\x05\x4E\x16", 5),
              "\x10\x0B\x05\x10\x16");
    EXPECT_EQ(Exchange("zeb-simvdew", {"--pty", "--address", "5", "--answer", "busy-dfc"}, "\x10\x49\x05\x4E\x16", 5),
              "\x10\x11\x05\x16\x16");
}

TEST(SimPeerPrograms, NameEveryBadSwitchAndEndWithTwo)
{
    struct Case {
        const char* program;
        std::vector<std::string> args;
        const char* named;
    };
    const Case cases[] = {
        {"zeb-simquendor", {"--pty", "--variant", "19"}, "--variant: 19"},
        {"zeb-simquendor", {"--variant", "16"}, "--pty or --tcp"},
        {"zeb-simvdew", {"--pty", "--answer", "sometimes"}, "--answer: sometimes"},
        {"zeb-simvdew", {"--pty", "--address", "256"}, "--address: 256"},
        {"zeb-simdoran", {"--pty", "--segment", "32001"}, "--segment: 32001"},
        {"zeb-simdoran", {"--tcp", "--lost"}, "--lost"},
        {"zeb-simkorvenr", {"--pty", "--fault", "65536"}, "--fault: 65536"},
        {"zeb-simkorvenr", {"--pty", "--reply-name"}, "--reply-name needs a value"},
    };
    for (const Case& c : cases) {
        const plat::testing::Finished end =
            plat::testing::RunToEnd(plat::testing::BesideTestProgram(c.program), c.args);
        EXPECT_EQ(end.exitCode, 2) << c.program << " " << c.named;
        EXPECT_NE(end.err.find(c.named), std::string::npos) << c.program << ": " << end.err;
    }
}
