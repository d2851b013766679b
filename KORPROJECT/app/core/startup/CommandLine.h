#pragma once

#include <string>
#include <vector>

namespace korproject {

// What the program was asked to do at start: nothing given opens a new
// project; a file opens it; "--print FILE" prints it and ends; "--automation"
// serves the automation object without a window.
struct CCommandLineInfo {
    enum ShellCommand { FileNew, FileOpen, FilePrint, Automation, Invalid };

    ShellCommand m_nShellCommand = FileNew;
    std::string m_strFileName;
    std::string m_error;  // why an Invalid command line is refused
};

// The arguments after the program's name (Qt's own already taken out).
CCommandLineInfo ParseCommandLine(const std::vector<std::string>& args);

}  // namespace korproject
