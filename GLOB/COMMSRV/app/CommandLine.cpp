/*
 * Sorts the program's arguments into serving, help, version or an unknown argument. Arguments are
 * taken from left to right, and the first one that is not a server switch decides the action and
 * ends the parsing. Accepted switches are collected, as typed, into one string.
 */
#include "COMMSRV/app/CommandLine.h"

#include <cctype>

namespace commsrv {

const char* const kUsage =
    "Usage: Zeb_CommSrv [-DONTDESTROYONPARENTCLOSE] [-ENABLEUI]\n"
    "The communication server; it ends after its last client unless told otherwise.\n"
    "  -DONTDESTROYONPARENTCLOSE  keep running after the last client went\n"
    "  -ENABLEUI                  accepted; the server has no user interface\n"
    "Switches may start with '/' instead of '-', in any letter case.\n"
    "  --help                     this text\n"
    "  --version                  the version\n";

namespace {

bool IsSwitch(const std::string& arg)
{
    // The size test comes first, so an empty argument is never indexed and a lone "-" is no
    // switch.
    if (arg.size() < 2 || (arg[0] != '/' && arg[0] != '-'))
        return false;
    std::string name = arg.substr(1);
    for (char& c : name)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return name == "DONTDESTROYONPARENTCLOSE" || name == "ENABLEUI";
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args)
{
    CommandLine line;
    for (const std::string& arg : args) {
        // Compared exactly, so "--HELP" is an unknown argument although the server's switches
        // ignore case.
        if (arg == "--help" || arg == "--version") {
            line.action = arg == "--help" ? CommandLine::Action::kHelp : CommandLine::Action::kVersion;
            return line;
        }
        if (!IsSwitch(arg)) {
            line.action = CommandLine::Action::kUnknownArgument;
            line.unknown = arg;
            return line;
        }
        // The blank goes only between switches: "-enableui" and "/DontDestroyOnParentClose" become
        // "-enableui /DontDestroyOnParentClose".
        line.switches += (line.switches.empty() ? "" : " ") + arg;
    }
    return line;
}

}  // namespace commsrv
