/*
 * Reads CPU times from the stat files under /proc, which have the same layout for a process and
 * for a single thread. StatCpuMs parses one such file; the samplers call it for the whole process
 * or once per entry of the task folder. A caller takes two samples and compares them, since the
 * counters only grow from the start of the process or thread.
 */
#include "PLATFORM/testing/ThreadCpu.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace plat::testing {

namespace {

// User and system time of a /proc stat file, in milliseconds; false when unreadable.
bool StatCpuMs(const std::filesystem::path& path, uint64_t& ms)
{
    std::ifstream stat(path);
    std::string line;
    if (!std::getline(stat, line))
        return false;
    // The name in parentheses may hold blanks; the fields after it are plain.
    const size_t close = line.rfind(')');
    if (close == std::string::npos)
        return false;
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    uint64_t utime = 0, stime = 0;
    // The first field after the name is number 3; 14 and 15 are user and system time in clock
    // ticks. At 100 ticks a second, 150 and 50 give 2000 ms.
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14)
            utime = std::stoull(field);
        if (i == 15)
            stime = std::stoull(field);
    }
    ms = (utime + stime) * 1000 / uint64_t(::sysconf(_SC_CLK_TCK));
    return true;
}

}  // namespace

std::map<int, uint64_t> ThreadCpuMs(int pid)
{
    const std::string tasks = pid == 0 ? "/proc/self/task" : "/proc/" + std::to_string(pid) + "/task";
    std::map<int, uint64_t> times;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(tasks, ec)) {
        uint64_t ms = 0;
        // A thread that ended since the listing has no readable file and is left out.
        if (StatCpuMs(entry.path() / "stat", ms))
            times[std::stoi(entry.path().filename().string())] = ms;
    }
    return times;
}

uint64_t ProcessCpuMs(int pid)
{
    uint64_t ms = 0;
    return StatCpuMs(pid == 0 ? std::string("/proc/self/stat") : "/proc/" + std::to_string(pid) + "/stat", ms) ? ms : 0;
}

uint64_t ProcessCpuMsOver(int pid, std::chrono::milliseconds window)
{
    const uint64_t before = ProcessCpuMs(pid);
    const auto end = std::chrono::steady_clock::now() + window;
    while (std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the window, not a wait for a condition
    return ProcessCpuMs(pid) - before;
}

uint64_t BusiestThreadMs(const std::map<int, uint64_t>& before, const std::map<int, uint64_t>& after)
{
    uint64_t most = 0;
    for (const auto& [tid, ms] : after) {
        // With 7:100 before and 7:130, 8:500 after, the result is 30: thread 8 has no start value.
        const auto it = before.find(tid);
        if (it != before.end())
            most = std::max(most, ms - it->second);
    }
    return most;
}

}  // namespace plat::testing
