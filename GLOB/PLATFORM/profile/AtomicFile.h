#pragma once

#include <string>
#include <string_view>

namespace plat {

enum class FileRead { Ok, Missing, Failed };

// Reads a whole file into bytes; a file that is not there is told apart from
// one that cannot be read, so a writer never mistakes the latter for empty.
FileRead ReadWholeFile(const std::string& path, std::string& bytes);

// Replaces the file's contents so that no reader and no crash ever sees a mix
// of old and new: the bytes go to a new file in the same folder, are synced,
// and the new file is renamed over the old one. The file keeps its permission
// bits; a symbolic link stays and its target is replaced. A writer killed
// half-way may leave its hidden temporary file (".name.tmp...") behind.
bool ReplaceFileContents(const std::string& path, std::string_view bytes);

}  // namespace plat
