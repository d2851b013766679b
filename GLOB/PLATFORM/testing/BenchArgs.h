#pragma once

namespace plat::testing {

// For a benchmark program without options: --help prints the usage on
// standard output and ends the program with 0 before anything runs; any other
// argument prints it on standard error and ends the program with 2.
void TakeNoOptions(int argc, char** argv, const char* usage);

}  // namespace plat::testing
