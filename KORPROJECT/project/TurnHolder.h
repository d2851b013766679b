#pragma once

#include <string>

class NvDevice;

// The project's device whose exchange (a transfer's run, a remote request's
// or a command's) holds the device's turn or the turn of the line it shares
// now: named when the user's command is refused as busy. Empty when none of
// the project's devices holds it (it was given meanwhile). GUI thread only.
std::string TurnHolderName(NvDevice& device);
