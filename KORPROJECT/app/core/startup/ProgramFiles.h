#pragma once

#include <string>

// Where the program finds the files that lie beside it.
namespace korproject {

// The folder of the program file; empty when the path is unknown.
std::string ProgramFolder(const std::string& programPath);

// The folder of the program's log: the program's folder when the program may
// write there, else $XDG_STATE_HOME/KorQProject (~/.local/state/KorQProject),
// made when missing (an installed program's folder belongs to root).
std::string LogFolder(const std::string& programFolder);

// The base name of the language files: the program path without the file
// name's extension, followed by the language key ("/opt/bin/KorQProject" +
// "GR"). Empty when the path is unknown.
std::string LanguageBase(const std::string& programPath, const std::string& language);

}  // namespace korproject
