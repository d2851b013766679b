#include "PLATFORM/testing/ChildProcess.h"

#include "PLATFORM/testing/FdIo.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <thread>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace plat::testing {

namespace {

// Forks and executes program with stdout (and stderr when err >= 0) on the
// given descriptors and, when not 0, a limit of open descriptors; the
// child's pid, or -1.
int Start(const std::string& program, std::vector<std::string>& args, int out, int err, int maxDescriptors = 0)
{
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // A test that dies (a sanitizer's halt, a crash) takes its peers
        // along: a peer left running holds the test runner's output open,
        // and the runner would wait for it until its time-out.
        if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent)
            ::_exit(126);
        ::dup2(out, 1);
        if (err >= 0)
            ::dup2(err, 2);
        const rlimit limit{rlim_t(maxDescriptors), rlim_t(maxDescriptors)};
        if (maxDescriptors > 0 && ::setrlimit(RLIMIT_NOFILE, &limit) != 0)
            ::_exit(126);
        ::execvp(program.c_str(), argv.data());
        ::_exit(127);
    }
    return pid;
}

std::string ReadToEnd(int fd)
{
    std::string all;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0)
        all.append(buf, size_t(n));
    return all;
}

int ExitCode(int pid)
{
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

std::string BesideTestProgram(const std::string& name)
{
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / name).string();
}

ChildProcess::ChildProcess(const std::string& program, std::vector<std::string> args, int maxDescriptors)
{
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return;
    m_pid = Start(program, args, out[1], -1, maxDescriptors);
    ::close(out[1]);
    m_out = out[0];
}

ChildProcess::~ChildProcess()
{
    Kill(SIGTERM);
    if (m_out >= 0)
        ::close(m_out);
}

std::string ChildProcess::NextLine(int ms)
{
    std::string line;
    for (;;) {
        const std::string c = ReadFor(m_out, 1, ms);
        if (c.empty() || c == "\n")
            return line;
        line += c;
    }
}

bool ChildProcess::Running()
{
    if (m_pid <= 0)
        return false;
    int status = 0;
    if (::waitpid(m_pid, &status, WNOHANG) == 0)
        return true;
    m_pid = -1;
    return false;
}

int ChildProcess::Kill(int signal)
{
    if (m_pid <= 0)
        return -1;
    ::kill(m_pid, signal);
    // A child whose handler never runs (a sanitizer defers signals while a
    // thread blocks) is killed after a while, so the wait has an end.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int status = 0;
    pid_t done = 0;
    while ((done = ::waitpid(m_pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (done == 0)
        ::kill(m_pid, SIGKILL);
    const int code = done == m_pid ? (WIFEXITED(status) ? WEXITSTATUS(status) : -1) : ExitCode(m_pid);
    m_pid = -1;
    return code;
}

Finished RunToEnd(const std::string& program, std::vector<std::string> args)
{
    Finished f;
    int out[2], err[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return f;
    if (::pipe2(err, O_CLOEXEC) != 0) {
        ::close(out[0]);
        ::close(out[1]);
        return f;
    }
    const int pid = Start(program, args, out[1], err[1]);
    ::close(out[1]);
    ::close(err[1]);
    // Small outputs: the pipes hold them, so reading one after the other is safe.
    f.err = ReadToEnd(err[0]);
    f.out = ReadToEnd(out[0]);
    ::close(out[0]);
    ::close(err[0]);
    if (pid > 0)
        f.exitCode = ExitCode(pid);
    return f;
}

}  // namespace plat::testing
