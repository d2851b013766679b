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

// The forms the command line takes, for "--help" and beside a refusal.
extern const char* const kCommandLineUsage;

// "--help" and "--version" print on standard output and need no window.
bool OnlyPrints(const CCommandLineInfo& info);
void PrintInformation(const CCommandLineInfo& info);

}  // namespace korproject
