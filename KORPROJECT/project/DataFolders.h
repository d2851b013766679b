#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The data folders of a project folder, counted in its CONFIG.INI
// ([DataTransfer] Count, the number of the newest one). Paths are absolute.
namespace nvproject {

std::string ConfigIniPath(const std::string& projectFolder);
// "<project folder>/DATA<count>".
std::string DataFolderPath(const std::string& projectFolder, uint32_t count);

// The folder of the count (0 when there is none), raised by one first when
// `next`; the count is written back either way. Nothing when a raised count
// cannot be written: the next call would give the same folder again.
std::optional<std::string> TakeDataFolder(const std::string& projectFolder, bool next);

// Where the project's recordings are to be found, touching nothing: the
// newest data folder when it exists, else the project folder itself.
std::string NewestDataFolder(const std::string& projectFolder);

// A data folder to store into, made when missing. The next free number when
// `next`: a number whose folder exists already is skipped and Count ends at
// the folder made. Otherwise the folder of the current count. Nothing when
// the count cannot be written or the folder cannot be made (logged).
std::optional<std::string> PrepareDataFolder(const std::string& projectFolder, bool next);

}  // namespace nvproject
