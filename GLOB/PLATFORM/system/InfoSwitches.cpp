/*
 * Recognises the two information switches and writes their answers to standard output.
 */
#include "PLATFORM/system/InfoSwitches.h"

#include <cstdio>

namespace plat {

bool IsInfoSwitch(std::string_view argument)
{
    return argument == "--help" || argument == "--version";
}

void AnswerInfoSwitch(std::string_view argument, std::string_view program, std::string_view usage)
{
    // A string_view need not end in a null, so its length bounds the print.
    if (argument == "--version")
        std::printf("%.*s %s\n", int(program.size()), program.data(), ZEB_VERSION);
    else
        std::fwrite(usage.data(), 1, usage.size(), stdout);
    std::fflush(stdout);
}

}  // namespace plat
