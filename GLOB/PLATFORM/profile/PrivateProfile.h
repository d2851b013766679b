#pragma once

#include "PLATFORM/Export.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// INI files with the semantics of the original platform's private-profile
// functions, on Windows-1252 bytes:
// - sections and keys match without regard to ASCII case; the first match wins
//   (a later duplicate section or key is not seen);
// - values are trimmed of blanks and tabs, then one pair of enclosing double or
//   single quotes is removed; a line starting with ';' is a comment;
// - writing creates a missing file or section; a new section goes to the end
//   of the file, a new key after the last line of its section; the file is
//   rewritten with CR LF line ends (reading accepts LF alone too);
// - a write replaces the file atomically (another program sees the old or the
//   new file, never a mix); writes are serialised within this process and,
//   through a lock of the file's folder, with other processes; writing needs
//   the right to create files in that folder;
// - a file name without a "/" lies in the profile folder (ProfileFolder.h).
// Names are trimmed before they are compared or written.
namespace plat {

// The value, or the default when the file, section or key is missing.
ZEB_EXPORT std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                               std::string_view defaultValue,
                                               const std::string& file);

// The value, or nothing when the file, section or key is missing.
ZEB_EXPORT std::optional<std::string> FindPrivateProfileString(std::string_view section,
                                                               std::string_view key,
                                                               const std::string& file);

// The same into a buffer of `size` bytes: at most size - 1 bytes and a
// terminating zero are stored; returns the number of bytes stored before the zero.
ZEB_EXPORT uint32_t GetPrivateProfileString(std::string_view section, std::string_view key,
                                            std::string_view defaultValue, char* buffer,
                                            uint32_t size, const std::string& file);

// The value read like atoi: leading blanks, a sign, decimal digits up to the
// first other byte; no digits give 0. The digits are taken modulo 2^32, so an
// unsigned 32-bit value written in decimal reads back as the same bits.
// A missing key, or an empty value, gives the default.
ZEB_EXPORT int32_t GetPrivateProfileInt(std::string_view section, std::string_view key,
                                        int32_t defaultValue, const std::string& file);

// Section names, or the keys of a section, in file order, each once as written.
ZEB_EXPORT std::vector<std::string> GetPrivateProfileSectionNames(const std::string& file);
ZEB_EXPORT std::vector<std::string> GetPrivateProfileKeyNames(std::string_view section,
                                                              const std::string& file);

// Write the key, remove the key, or remove the section with all its lines
// (every duplicate of it). They return false when the file cannot be read or
// written, or when a name or value cannot stand in an INI line (a line break
// anywhere, an empty name, "]" in a section name, "=" in a key, a key starting
// with "[" or ";"). Removing what is not there succeeds and leaves the file alone.
ZEB_EXPORT bool WritePrivateProfileString(std::string_view section, std::string_view key,
                                          std::string_view value, const std::string& file);
ZEB_EXPORT bool DeletePrivateProfileKey(std::string_view section, std::string_view key,
                                        const std::string& file);
ZEB_EXPORT bool DeletePrivateProfileSection(std::string_view section, const std::string& file);

// How often this process has read a profile file from disk, so that a test
// can see what one operation costs.
ZEB_EXPORT uint64_t ProfileFileReads();

}  // namespace plat
