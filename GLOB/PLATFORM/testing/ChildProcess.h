#pragma once

#include <string>
#include <vector>

namespace plat::testing {

// The path of a program built beside the running test program.
std::string BesideTestProgram(const std::string& name);

// A program that a test starts with its standard output on a pipe, and that
// ends with SIGTERM (and is waited for) when the object goes. It is killed
// when the thread that started it ends, so a test that dies leaves none behind.
class ChildProcess {
public:
    // A program name without '/' is looked up on PATH. maxDescriptors, when
    // not 0, is the child's limit of open descriptors.
    ChildProcess(const std::string& program, std::vector<std::string> args, int maxDescriptors = 0);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return m_pid > 0; }
    int Pid() const { return m_pid; }
    // Started and not ended yet.
    bool Running();
    // The next line the program prints, empty when none comes within ms.
    std::string NextLine(int ms = 5000);
    // Sends signal and waits for the end; the exit code, or -1 after a signal
    // (also when it had ended before).
    int Kill(int signal);

private:
    int m_pid = -1;
    int m_out = -1;
};

struct Finished {
    int exitCode = -1;  // -1: ended by a signal, or not started
    std::string out, err;
};

// Runs a program to its end, for programs that end at once (small outputs).
Finished RunToEnd(const std::string& program, std::vector<std::string> args);

}  // namespace plat::testing
