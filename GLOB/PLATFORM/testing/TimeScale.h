#pragma once

#include <chrono>

namespace plat::testing {

// How many times a test's time bounds are stretched beyond those of a quiet
// machine running the normal build: more in the sanitizer builds, and times
// ZEB_TEST_TIME_SCALE (a number of at least 1) when a slow machine sets it.
double TimeScale();

// A bound that holds on a quiet machine with the normal build, stretched by TimeScale().
int ScaledMs(int ms);
std::chrono::milliseconds Scaled(std::chrono::milliseconds bound);

// Whether a sanitizer build runs: its own allocator and checked copies take
// the place of the system's, so a cost compared with the kernel's says little.
bool SanitizerBuild();

}  // namespace plat::testing
