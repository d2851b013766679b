#include "PLATFORM/testing/ChildProcess.h"
#include "PLATFORM/testing/FdIo.h"

#include <gtest/gtest.h>

#include <fcntl.h>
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

}  // namespace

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
