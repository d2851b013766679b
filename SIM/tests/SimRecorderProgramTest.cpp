#include "PLATFORM/testing/FdIo.h"
#include "PLATFORM/testing/LoopbackListener.h"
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

std::string ProgramPath()
{
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "zeb-simrecorder").string();
}

// Everything a descriptor gives until its writer closes it.
std::string ReadToEnd(int fd)
{
    std::string all;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0)
        all.append(buf, size_t(n));
    return all;
}

struct Finished {
    int exitCode = -1;  // -1: ended by a signal
    std::string out, err;
};

// Runs the program to its end (for switches it refuses or answers at once).
Finished RunToEnd(std::vector<std::string> args)
{
    const std::string path = ProgramPath();
    int out[2], err[2];
    Finished f;
    if (::pipe(out) != 0 || ::pipe(err) != 0)
        return f;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        std::vector<char*> argv{const_cast<char*>(path.c_str())};
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(path.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    // Small outputs: the pipes hold them, so reading one after the other is safe.
    f.err = ReadToEnd(err[0]);
    f.out = ReadToEnd(out[0]);
    ::close(out[0]);
    ::close(err[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    f.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return f;
}

// The program, started with its output on a pipe; stopped with SIGTERM.
class Program {
public:
    explicit Program(std::vector<std::string> args)
    {
        const std::string path = ProgramPath();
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

TEST(SimRecorderProgram, NamesEveryBadSwitchAndEndsWithTwo)
{
    struct Case {
        std::vector<std::string> args;
        const char* named;  // in the message on standard error
    };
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
    };
    for (const Case& c : cases) {
        const Finished f = RunToEnd(c.args);
        EXPECT_EQ(f.exitCode, 2) << c.named;
        EXPECT_NE(f.err.find(c.named), std::string::npos) << f.err;
        EXPECT_NE(f.err.find("usage: zeb-simrecorder"), std::string::npos) << c.named;
        EXPECT_EQ(f.out, "") << c.named;
    }
}

TEST(SimRecorderProgram, HelpGoesToStandardOutput)
{
    const Finished f = RunToEnd({"--help"});
    EXPECT_EQ(f.exitCode, 0);
    EXPECT_EQ(f.out.rfind("usage: zeb-simrecorder", 0), 0u) << f.out;
    EXPECT_EQ(f.err, "");
}

TEST(SimRecorderProgram, ServesTcpOneCallerAfterAnother)
{
    Program program({"--tcp", "--address", "0x11"});
    const std::string port = program.FirstLine();
    ASSERT_FALSE(port.empty());
    const std::string answer = sim::Frame(0x11, "g00062SIMULATED RECORDER" + std::string(44, ' '));
    for (int caller = 0; caller < 2; ++caller) {
        plat::testing::UniqueFd fd = plat::testing::ConnectLoopback(uint16_t(std::stoi(port)));
        ASSERT_TRUE(fd.IsOpen());
        plat::testing::WriteAll(fd.Get(), sim::Frame(0x11, "G00000"));
        EXPECT_EQ(plat::testing::ReadFor(fd.Get(), answer.size(), 5000), answer) << caller;
    }
}
