#pragma once

#include <chrono>
#include <cstdint>
#include <map>

namespace plat::testing {

// CPU time (user and system, milliseconds) of every thread of a process
// (pid 0: this one), by thread id.
std::map<int, uint64_t> ThreadCpuMs(int pid = 0);

// CPU time (user and system, milliseconds) of a whole process (pid 0: this
// one), threads that ended included; 0 when it cannot be read.
uint64_t ProcessCpuMs(int pid = 0);
// The CPU time a process uses over the next window (waited out here).
uint64_t ProcessCpuMsOver(int pid, std::chrono::milliseconds window);

// The most CPU time any one thread used between two samples (threads present
// in both).
uint64_t BusiestThreadMs(const std::map<int, uint64_t>& before, const std::map<int, uint64_t>& after);

}  // namespace plat::testing
