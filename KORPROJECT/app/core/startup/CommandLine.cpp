#include "KORPROJECT/app/core/startup/CommandLine.h"

#include "KORPROJECT/app/core/version/VersionRecord.h"

#include <cstdio>

namespace korproject {
namespace {

CCommandLineInfo Refused(std::string why)
{
    CCommandLineInfo info;
    info.m_nShellCommand = CCommandLineInfo::Invalid;
    info.m_error = std::move(why);
    return info;
}

}  // namespace

const char* const kCommandLineUsage =
    "Aufruf: KorQProject [PROJEKTDATEI | --print PROJEKTDATEI | --automation | --help | --version]\n"
    "  PROJEKTDATEI          zeigt das Projekt (.prj)\n"
    "  --print PROJEKTDATEI  druckt das Projekt und endet\n"
    "  --automation          bedient das Automatisierungsobjekt auf dem Session-Bus, ohne Fenster\n"
    "  --help                zeigt diese Hilfe\n"
    "  --version             zeigt die Version\n";

CCommandLineInfo ParseCommandLine(const std::vector<std::string>& args)
{
    CCommandLineInfo info;
    bool commandGiven = false;
    for (size_t k = 0; k < args.size(); ++k) {
        const std::string& arg = args[k];
        if (commandGiven) return Refused("one command only, \"" + arg + "\" is one too many");
        commandGiven = true;
        if (arg == "--automation") {
            info.m_nShellCommand = CCommandLineInfo::Automation;
        } else if (arg == "--help" || arg == "-h") {
            info.m_nShellCommand = CCommandLineInfo::Help;
        } else if (arg == "--version") {
            info.m_nShellCommand = CCommandLineInfo::Version;
        } else if (arg == "--print") {
            if (k + 1 >= args.size() || args[k + 1].empty()) return Refused("--print needs a project file");
            info.m_nShellCommand = CCommandLineInfo::FilePrint;
            info.m_strFileName = args[++k];
        } else if (arg.starts_with("-") || arg.empty()) {
            return Refused("unknown option \"" + arg + "\"");
        } else {
            info.m_nShellCommand = CCommandLineInfo::FileOpen;
            info.m_strFileName = arg;
        }
    }
    return info;
}

bool OnlyPrints(const CCommandLineInfo& info)
{
    return info.m_nShellCommand == CCommandLineInfo::Help || info.m_nShellCommand == CCommandLineInfo::Version;
}

void PrintInformation(const CCommandLineInfo& info)
{
    if (info.m_nShellCommand == CCommandLineInfo::Version)
        std::printf("KorQProject %s\n", VersionText(&ProgramVersionRecord()).c_str());
    else
        std::fputs(kCommandLineUsage, stdout);
    std::fflush(stdout);
}

}  // namespace korproject
