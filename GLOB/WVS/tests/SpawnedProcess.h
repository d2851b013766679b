/*
 * Starts a program from the directory of the running executable and exchanges lines with it over
 * two pipes, one to its stdin and one from its stdout. The constructor sets up the pipes,
 * environment and arguments; Ask then pairs one Send with one ReadLine. Wait collects the exit
 * status and clears the stored process id, which tells the destructor that nothing is left to
 * kill.
 */
#pragma once

#include "PLATFORM/system/ModulePath.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace zebtest {

// A program of the build, started with posix_spawn (so that it joins the block
// by itself) with $ZEB_UTIL_SHM naming the test's block and the given
// environment entries, talked to over pipes; its stderr goes to a file when
// one is named.
class Process {
public:
    Process(const std::string& blockName, std::vector<std::string> args, std::vector<std::string> env = {},
            const std::string& stderrFile = {})
    {
        int in[2], out[2];
        // Close-on-exec keeps the original pipe ends out of the child; only the copies made as 0
        // and 1 stay open there. If the child kept in[1], it would never see the end of its own
        // input.
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        if (!stderrFile.empty())
            posix_spawn_file_actions_addopen(&actions, 2, stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        env.push_back("ZEB_UTIL_SHM=" + blockName);
        for (char** e = environ; *e; ++e)
            if (std::string(*e).rfind("ZEB_UTIL_SHM=", 0) != 0)
                env.push_back(*e);  // the ones given first win
        // Points into the strings of env, so it may be built only after the last push_back, which
        // can move them.
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        const std::string program = plat::ExecutableDir() + "/" + args[0];
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = -1;
        const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        // While this end stays open here, reading m_from could never report end of file.
        close(out[1]);
        m_to = in[1];
        m_from = out[0];
        if (rc != 0)
            throw std::runtime_error("cannot start " + program);
        m_pid = pid;
    }
    ~Process()
    {
        close(m_to);
        close(m_from);
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            Wait();
        }
    }

    uint32_t Pid() const { return static_cast<uint32_t>(m_pid); }
    void Send(const std::string& line) { (void)!write(m_to, (line + "\n").data(), line.size() + 1); }
    std::string Ask(const std::string& line)
    {
        Send(line);
        return ReadLine();
    }
    // Returns the raw waitpid status, to be taken apart with WIFEXITED and the like.
    int Wait()
    {
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = -1;
        return status;
    }
    void Kill() { kill(m_pid, SIGKILL); Wait(); }

    // Everything the program writes until it closes its output, or until
    // `bound` has passed (then `closed` turns false).
    std::string ReadAll(std::chrono::milliseconds bound = std::chrono::seconds(60), bool* closed = nullptr)
    {
        const auto deadline = std::chrono::steady_clock::now() + bound;
        std::string all;
        char block[4096];
        pollfd p{m_from, POLLIN, 0};
        ssize_t n = -1;
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) != 1 ||
                (n = read(m_from, block, sizeof block)) <= 0)
                break;
            all.append(block, static_cast<size_t>(n));
        }
        // n is 0 only when read met end of file; a timeout leaves it at -1 or at the size of the
        // last block.
        if (closed)
            *closed = n == 0;
        return all;
    }
    std::string ReadLine()
    {
        std::string line;
        char c;
        pollfd p{m_from, POLLIN, 0};
        // The 60 seconds start anew for each byte. On a timeout or end of file the text so far is
        // returned, so an empty result need not mean an empty line.
        while (poll(&p, 1, 60000) == 1 && read(m_from, &c, 1) == 1 && c != '\n')
            line += c;
        return line;
    }

private:
    pid_t m_pid = -1;
    int m_to = -1;
    int m_from = -1;
};

}  // namespace zebtest
