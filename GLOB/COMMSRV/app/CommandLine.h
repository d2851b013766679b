#pragma once

#include <string>
#include <vector>

namespace commsrv {

// What the program's arguments ask for. The switches are known with '/' or
// '-' in front and in any letter case.
struct CommandLine {
    enum class Action { kServe, kHelp, kVersion, kUnknownArgument };
    Action action = Action::kServe;
    std::string switches;  // the server's switches, joined by blanks
    std::string unknown;   // the first argument that is none of them
};

CommandLine ParseCommandLine(const std::vector<std::string>& args);

// The switches, one a line, for --help.
extern const char* const kUsage;

}  // namespace commsrv
