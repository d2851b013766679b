#pragma once

#include <string>
#include <vector>

namespace korproject {

// What the program was asked to do at start: nothing given opens a new
// project; a file opens it; "--print FILE" prints it and ends; "--automation"
// serves the automation object without a window; "--help" and "--version"
// only print.
struct CCommandLineInfo {
    enum ShellCommand { FileNew, FileOpen, FilePrint, Automation, Help, Version, Invalid };

    ShellCommand m_nShellCommand = FileNew;
    std::string m_strFileName;
    std::string m_error;  // why an Invalid command line is refused
};

// The arguments after the program's name (Qt's own already taken out).
CCommandLineInfo ParseCommandLine(const std::vector<std::string>& args);

// The exit status of a refused command line.
inline constexpr int kExitUsage = 2;

// The forms the command line takes, for "--help" and beside a refusal.
extern const char* const kCommandLineUsage;

// The arguments without the options that Qt takes out for itself ("-platform
// NAME", "-style=NAME", ...), so that the command line can be judged before
// Qt starts.
std::vector<std::string> WithoutQtOptions(const std::vector<std::string>& args);

// "--help" and "--version" print on standard output and need no window.
bool OnlyPrints(const CCommandLineInfo& info);
void PrintInformation(const CCommandLineInfo& info);
// Why an Invalid command line is refused, with the usage, on standard error.
void PrintRefusal(const CCommandLineInfo& info);

}  // namespace korproject
