#pragma once

namespace plat::testing {

// For a benchmark program without options: --help prints the usage and
// --version the program's name and version on standard output and end the
// program with 0 before anything runs; any other argument prints the usage on
// standard error and ends the program with 2.
void TakeNoOptions(int argc, char** argv, const char* usage);

}  // namespace plat::testing
