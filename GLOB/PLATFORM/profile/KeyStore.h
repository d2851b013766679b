#pragma once

#include "PLATFORM/Export.h"

#include "PLATFORM/profile/IniDocumentScope.h"

#include <cstdint>
#include <string>
#include <string_view>

// The key store in place of the registry. Each hive is one profile file in the
// profile folder (ProfileFolder.h) named after the hive, e.g.
// "HKEY_LOCAL_MACHINE.ini"; a key's path is a section ("SOFTWARE\Veltrax\Zeb\..."),
// a value's name is a key in it, and a key's default value (the empty name) is
// stored under "@". Strings are stored in double quotes so that blanks and quotes
// come back as written; integers are stored in decimal. Key paths and value
// names keep their spelling and match without regard to ASCII case.
namespace plat {

enum class Hive { ClassesRoot, CurrentUser, LocalMachine };

// Read a value; false when the key or value is missing, or, for an integer,
// when the value is not a decimal 32-bit number (signed or unsigned).
ZEB_EXPORT bool RegReadString(Hive hive, std::string_view key, std::string_view valueName,
                              std::string& value);
ZEB_EXPORT bool RegReadInt(Hive hive, std::string_view key, std::string_view valueName,
                           int32_t& value);

// Write a value, creating the key; false when it cannot be stored (a line break
// in a name or value, an empty key path, or a file error).
ZEB_EXPORT bool RegWriteString(Hive hive, std::string_view key, std::string_view valueName,
                               std::string_view value);
ZEB_EXPORT bool RegWriteInt(Hive hive, std::string_view key, std::string_view valueName,
                            int32_t value);

// Remove a value; removing a missing value succeeds.
ZEB_EXPORT bool RegDeleteValue(Hive hive, std::string_view key, std::string_view valueName);

// Gathers one operation's calls on a hive of this thread into one read of its
// file and at most one write (IniDocumentScope.h); Flush reports the write.
class ZEB_EXPORT KeyStoreScope : public IniDocumentScope {
public:
    explicit KeyStoreScope(Hive hive);
};

}  // namespace plat

inline constexpr plat::Hive HKEY_CLASSES_ROOT = plat::Hive::ClassesRoot;
inline constexpr plat::Hive HKEY_CURRENT_USER = plat::Hive::CurrentUser;
inline constexpr plat::Hive HKEY_LOCAL_MACHINE = plat::Hive::LocalMachine;
