/*
 * Looks through all arguments for an information switch before it rejects one, so "--foo --help"
 * still ends with 0.
 */
#include "PLATFORM/testing/BenchArgs.h"

#include "PLATFORM/system/InfoSwitches.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace plat::testing {

void TakeNoOptions(int argc, char** argv, const char* usage)
{
    for (int i = 1; i < argc; ++i) {
        if (plat::IsInfoSwitch(argv[i])) {
            // Without a slash rfind gives npos, and npos + 1 wraps to 0, which keeps the whole
            // name.
            const std::string_view path = argv[0];
            plat::AnswerInfoSwitch(argv[i], path.substr(path.rfind('/') + 1), usage);
            std::exit(0);
        }
    }
    if (argc > 1) {
        std::fprintf(stderr, "unknown argument %s\n%s", argv[1], usage);
        std::exit(2);
    }
}

}  // namespace plat::testing
