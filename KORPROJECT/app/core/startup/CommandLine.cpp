/*
 * Turns the program's arguments into one CCommandLineInfo and prints the texts for help, version
 * and refusal. WithoutQtOptions has to run before ParseCommandLine, which refuses unknown words
 * that start with a dash, Qt's options among them. The parser accepts one command at most and
 * reports failure through the Invalid command and a message, not through an exception. OnlyPrints
 * then picks out the results meant for PrintInformation, while an Invalid one goes to
 * PrintRefusal.
 */
#include "KORPROJECT/app/core/startup/CommandLine.h"

#include "KORPROJECT/app/core/version/VersionRecord.h"

#include <cstdio>
#include <set>
#include <string_view>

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
        // Checked before the word itself is looked at, so a second one is refused whatever it is.
        // The file of "--print" does not count, because its branch moves k past it.
        if (commandGiven) return Refused("nur ein Befehl: \"" + arg + "\" ist einer zu viel");
        commandGiven = true;
        if (arg == "--automation") {
            info.m_nShellCommand = CCommandLineInfo::Automation;
        } else if (arg == "--help" || arg == "-h") {
            info.m_nShellCommand = CCommandLineInfo::Help;
        } else if (arg == "--version") {
            info.m_nShellCommand = CCommandLineInfo::Version;
        } else if (arg == "--print") {
            // The word after "--print" is taken as it stands, even with a leading dash; only a
            // missing or empty one is refused.
            if (k + 1 >= args.size() || args[k + 1].empty()) return Refused("--print braucht eine Projektdatei");
            info.m_nShellCommand = CCommandLineInfo::FilePrint;
            info.m_strFileName = args[++k];
        } else if (arg.starts_with("-") || arg.empty()) {
            // A lone "-" and an empty word end here too, so FileOpen always carries a file name
            // that is not empty.
            return Refused("unbekannte Option \"" + arg + "\"");
        } else {
            info.m_nShellCommand = CCommandLineInfo::FileOpen;
            info.m_strFileName = arg;
        }
    }
    // Without arguments the loop does not run and the default FileNew stands.
    return info;
}

std::vector<std::string> WithoutQtOptions(const std::vector<std::string>& args)
{
    static const std::set<std::string_view> kWithValue = {
        "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "qwindowtitle", "qwindowicon",
        "session",  "display",            "geometry",      "title",  "name",            "style",        "stylesheet"};
    static const std::set<std::string_view> kAlone = {"reverse", "widgetcount", "testability", "nograb", "dograb",
                                                      "sync"};
    std::vector<std::string> rest;
    for (size_t k = 0; k < args.size(); ++k) {
        std::string_view name = args[k];
        // A lone "-" or an empty word is no Qt option; it is kept for the parser to refuse.
        if (name.size() < 2 || name[0] != '-') {
            rest.push_back(args[k]);
            continue;
        }
        name.remove_prefix(name.starts_with("--") ? 2 : 1);
        const size_t equals = name.find('=');
        // Without "=" equals is npos and substr gives the whole word, so "-style" and
        // "-style=Fusion" both look up "style". If the option is the last word, the extra step of
        // k merely ends the loop.
        if (kWithValue.contains(name.substr(0, equals))) {
            if (equals == std::string_view::npos) ++k;  // the value follows
        } else if (!kAlone.contains(name) && !name.starts_with("qmljsdebugger=")) {
            // Unknown options are kept with their dashes, so that ParseCommandLine can name them
            // in its refusal.
            rest.push_back(args[k]);
        }
    }
    return rest;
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

void PrintRefusal(const CCommandLineInfo& info)
{
    std::fprintf(stderr, "KorQProject: %s\n%s", info.m_error.c_str(), kCommandLineUsage);
}

}  // namespace korproject
