#pragma once

#include "PLATFORM/Export.h"

#include <string>

namespace plat {

// The folder of the key store and of profile files named without a path:
// $ZEB_REGISTRY_DIR when set, else $XDG_CONFIG_HOME/zeb (XDG_CONFIG_HOME
// defaulting to ~/.config, with the home folder of the user's account when
// $HOME is unset). Read at every call, so a test may switch it.
ZEB_EXPORT std::string ProfileFolder();

// Where a profile file lies: a name without a "/" lies in the profile folder,
// as a bare name lay in the system's folder on the original platform; any other
// path is taken as it is.
ZEB_EXPORT std::string ProfileFilePath(const std::string& file);

// The user's folder for state that outlives a run, such as logs:
// $XDG_STATE_HOME, else ~/.local/state (the home folder as above).
ZEB_EXPORT std::string StateFolder();

// Creates the profile folder (and its parents) when it is missing.
bool MakeProfileFolder();

}  // namespace plat
