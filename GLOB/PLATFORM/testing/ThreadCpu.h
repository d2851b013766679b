#pragma once

#include <cstdint>
#include <map>

namespace plat::testing {

// CPU time (user and system, milliseconds) of every thread of a process
// (pid 0: this one), by thread id.
std::map<int, uint64_t> ThreadCpuMs(int pid = 0);

// The most CPU time any one thread used between two samples (threads present
// in both).
uint64_t BusiestThreadMs(const std::map<int, uint64_t>& before, const std::map<int, uint64_t>& after);

// CPU time (user and system, milliseconds) of a whole process, threads that
// ended included; 0 when it cannot be read.
uint64_t ProcessCpuMs(int pid);

}  // namespace plat::testing
