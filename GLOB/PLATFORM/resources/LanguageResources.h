#pragma once

#include "PLATFORM/Export.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

// Strings, data records and images of the modules (libraries and the program),
// each with built-in tables and an optional language table chosen by the
// language suffix at start-up. A lookup asks the asking module first (language
// table, then built-in table), then every other module in registration order,
// so an id a language table lacks falls back to the built-in text and a library
// still finds the ids of the program and of other libraries. A language text
// whose built-in text (the module's own, else the first module's that has the
// id) is a printf format is used only when it reads the same arguments; else
// the built-in text is, and the table's owner hears of the id once.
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

// Told the id of a language text that its built-in format refuses.
using RefusedTextReport = std::function<void(uint32_t id)>;

// Sets a module's language table, replacing the one it had; `report` is called
// once per refused text (outside the registry's lock).
ZEB_EXPORT void SetLanguageTable(const std::string& module, ResourceTables table,
                                 RefusedTextReport report = {});

ZEB_EXPORT std::optional<std::string> FindResourceString(const std::string& module, uint32_t id);
ZEB_EXPORT std::optional<ResourceBytes> FindResourceData(const std::string& module, uint32_t id);
ZEB_EXPORT std::optional<ResourceBytes> FindResourceImage(const std::string& module, uint32_t id);

}  // namespace plat
