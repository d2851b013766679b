#include "PLATFORM/testing/BenchArgs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace plat::testing {

void TakeNoOptions(int argc, char** argv, const char* usage)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(usage, stdout);
            std::exit(0);
        }
    }
    if (argc > 1) {
        std::fprintf(stderr, "unknown argument %s\n%s", argv[1], usage);
        std::exit(2);
    }
}

}  // namespace plat::testing
