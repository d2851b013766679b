#include "KORPROJECT/app/core/startup/CommandLine.h"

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

}  // namespace korproject
