#pragma once

#include "PLATFORM/Export.h"
#include "PLATFORM/resources/LanguageResources.h"

#include <optional>
#include <string>
#include <vector>

// A module's language table on disk: "<folder>/<Module><suffix>.lng", an INI
// file in Windows-1252 with
//   [Strings]  <id>=<text>        "\n", "\t" and "\\" escaped; quotes keep outer blanks
//   [Data]     <id>=<hex bytes>   a record in the module's built-in layout
namespace plat {

ZEB_EXPORT std::string LanguageTablePath(const std::string& folder, const std::string& module,
                                         const std::string& suffix);

struct LanguageTableFile {
    ResourceTables tables;
    std::vector<std::string> rejectedKeys;  // "[Section] key" of entries that do not parse
};

// Nothing when the file cannot be read.
ZEB_EXPORT std::optional<LanguageTableFile> ReadLanguageTable(const std::string& path);

}  // namespace plat
