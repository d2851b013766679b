#pragma once

#include <string>

namespace korproject {

// A path shortened for the status bar: its end is kept until it holds at
// least 20 characters or the folders are used up, and "/..." stands for the
// folders left out ("/home/u/Messungen/Anlage 4/Netz.prj" gives
// "/.../Messungen/Anlage 4/Netz.prj"). Paths have no drive here.
std::string ShortenedPath(const std::string& path);

}  // namespace korproject
