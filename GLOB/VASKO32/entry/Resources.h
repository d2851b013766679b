#pragma once

#include "PLATFORM/Export.h"
#include "PLATFORM/resources/LanguageResources.h"

#include <cstdint>
#include <optional>
#include <string>

// The framework's strings and data records. Its built-in tables are entered
// on first use, so lookups work before InitVasko32DLL; a lookup asks the
// framework first, then the other modules.
namespace vasko32 {

inline constexpr const char* kModuleName = "Vasko32";

// String ids of the framework.
inline constexpr uint32_t kStrCfgTitle = 3100;
inline constexpr uint32_t kStrCfgFatal = 3101;
inline constexpr uint32_t kStrRangeCheck = 20000;
inline constexpr uint32_t kStrReallyCancel = 20001;

// The string of that id; empty when no module has it.
ZEB_EXPORT std::string LoadResString(uint32_t id);
ZEB_EXPORT std::optional<plat::ResourceBytes> FindResData(uint32_t id);
ZEB_EXPORT std::optional<plat::ResourceBytes> FindResImage(uint32_t id);

// Enters the built-in tables once; every lookup calls it.
void RegisterBuiltInResources();

}  // namespace vasko32
