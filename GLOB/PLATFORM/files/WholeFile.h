#pragma once

#include "PLATFORM/Export.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace plat {

enum class FileRead { Ok, Missing, Failed, NotRegular, TooLarge };

constexpr size_t kNoSizeLimit = SIZE_MAX;

// Reads a whole regular file into a private copy, so no later change of the
// file (another program truncating it) reaches the bytes. Never blocks: a FIFO,
// a device or a folder is NotRegular, and a file of more than maxBytes is
// TooLarge, refused before anything is read. A file that is not there is told
// apart from one that cannot be read, so a writer never mistakes the latter
// for empty. Bytes are empty unless the result is Ok. A file this thread
// replaced in a ReplaceBatch is swapped in first.
ZEB_EXPORT FileRead ReadWholeFile(const std::string& path, std::string& bytes, size_t maxBytes = kNoSizeLimit);

// Whether a regular file opens for reading; never blocks on a FIFO.
ZEB_EXPORT bool RegularFileOpens(const std::string& path);

// A few words on a result for messages ("not a regular file").
ZEB_EXPORT const char* FileReadText(FileRead result);

}  // namespace plat
