#include "PLATFORM/testing/FdIo.h"
#include "SIM/recorder/SimTelegram.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// The program, started with its output on a pipe; stopped with SIGTERM.
class Program {
public:
    explicit Program(std::vector<std::string> args)
    {
        const std::string path =
            (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "zeb-simrecorder").string();
        int out[2];
        if (::pipe(out) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(out[1], 1);
            std::vector<char*> argv{const_cast<char*>(path.c_str())};
            for (std::string& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(path.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        m_out = out[0];
    }
    ~Program()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
        }
        ::close(m_out);
    }

    // The first line the program printed.
    std::string FirstLine()
    {
        std::string line;
        for (;;) {
            const std::string c = plat::testing::ReadFor(m_out, 1, 5000);
            if (c.empty() || c == "\n")
                return line;
            line += c;
        }
    }

private:
    int m_pid = -1;
    int m_out = -1;
};

}  // namespace

TEST(SimRecorderProgram, ServesAPseudoTerminalWithItsSwitches)
{
    Program program({"--pty", "--address", "2", "--ident", "PROGRAM", "--busy", "1"});
    const std::string path = program.FirstLine();
    ASSERT_FALSE(path.empty());
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0) << path;
    const std::string busy = sim::Frame(2, "b00000");
    const std::string answer = sim::Frame(2, "g00062PROGRAM" + std::string(55, ' '));
    plat::testing::WriteAll(fd, sim::Frame(2, "G00000"));
    EXPECT_EQ(plat::testing::ReadFor(fd, busy.size(), 5000), busy);
    plat::testing::WriteAll(fd, sim::Frame(2, "G00000"));
    EXPECT_EQ(plat::testing::ReadFor(fd, answer.size(), 5000), answer);
    ::close(fd);
}

TEST(SimRecorderProgram, RefusesBadArguments)
{
    Program program({"--pty", "--tcp"});
    EXPECT_EQ(program.FirstLine(), "");
}
