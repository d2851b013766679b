#pragma once

#include "PLATFORM/Export.h"

#include <string>
#include <vector>

namespace plat {

struct SpawnResult {
    int pid = -1;   // the started process, -1 on failure
    int error = 0;  // errno value when it failed
    explicit operator bool() const { return pid > 0; }
};

// Starts a program that runs on by itself, in a session of its own, with
// default signal handling and no descriptors of the caller but 0, 1 and 2. A program name without '/' is looked up on PATH.
// Nobody waits for it: a helper thread collects its exit so that it leaves
// no zombie behind.
ZEB_EXPORT SpawnResult SpawnDetached(const std::string& program,
                                     const std::vector<std::string>& args = {});

}  // namespace plat
