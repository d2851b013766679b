#pragma once

#include <string>

// The demo project of the run command, kept in a folder of its own:
// "Demo.prj" with one device on COM1, the device's folder "Demo/DEV1" with
// the layout of its indicator display, and "params.txt", the device's
// parameter text for the simulated recorder.
namespace korqdemo {

inline constexpr const char* kProjectFile = "Demo.prj";
inline constexpr const char* kParameterText = "params.txt";
inline constexpr const char* kDeviceName = "Ger\xE4t 1";  // Windows-1252
inline constexpr int kPort = 1;
inline constexpr int kBaudrate = 9600;
inline constexpr int kAddress = 3;

// Makes the folder and saves the project when it has no "Demo.prj" yet (an
// existing project is kept as the user left it), then writes the parameter
// text of the project's first device. False with the reason in error.
bool Prepare(const std::string& folder, std::string& error);

// Lets port COM1 of the key store's serial ports be the terminal.
bool MapCom1(const std::string& terminal, std::string& error);

}  // namespace korqdemo
