#pragma once

#include "PLATFORM/Export.h"

#include <string>

namespace plat {

// Makes a folder that only this user may enter (mode 0700), or accepts the
// one there when it is the user's own folder (its mode is tightened to 0700).
// False for another user's folder, a symbolic link or anything but a folder:
// in a folder all users share, someone may have put it there first.
ZEB_EXPORT bool MakePrivateFolder(const std::string& path);

}  // namespace plat
