#pragma once

#include "PLATFORM/Export.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

// Strings, data records and images of the modules (libraries and the program),
// each with built-in tables and an optional language table chosen by the
// language suffix at start-up. A lookup asks the asking module first (language
// table, then built-in table), then every other module in registration order,
// so an id a language table lacks falls back to the built-in text and a library
// still finds the ids of the program and of other libraries.
namespace plat {

using ResourceBytes = std::vector<uint8_t>;

struct ResourceTables {
    std::map<uint32_t, std::string> strings;
    std::map<uint32_t, ResourceBytes> data;
    std::map<uint32_t, ResourceBytes> images;
};

// Enters a module with its built-in tables. Registering a known module again
// replaces its built-in tables and keeps its place and its language table.
ZEB_EXPORT void RegisterResourceModule(const std::string& module, ResourceTables builtIn);

// Sets a module's language table, replacing the one it had.
ZEB_EXPORT void SetLanguageTable(const std::string& module, ResourceTables table);

ZEB_EXPORT std::optional<std::string> FindResourceString(const std::string& module, uint32_t id);
ZEB_EXPORT std::optional<ResourceBytes> FindResourceData(const std::string& module, uint32_t id);
ZEB_EXPORT std::optional<ResourceBytes> FindResourceImage(const std::string& module, uint32_t id);

}  // namespace plat
