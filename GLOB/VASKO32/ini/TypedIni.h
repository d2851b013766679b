#pragma once

#include "PLATFORM/Export.h"

#include <cstdint>
#include <string>

// One typed value under [section] key of an INI file, written and read through
// the private-profile layer, so every caller stores the same text for a type:
// integers in decimal, floats with 6 and doubles with 15 significant digits in
// the original run-time's form ("50.", "5.e-002", "1.23457e+006"), lists as
// decimals joined by ",". A double whose 15 digits do not read back as the
// same value is written with 17. Every import reads the whole stored value.
//
// int and long are both 32 bits here, so the int32_t overloads serve both.

// Write: non-zero on success.
ZEB_EXPORT int IniExport(const char* file, const char* section, const char* key,
                         const std::string& value);
ZEB_EXPORT int IniExport(const char* file, const char* section, const char* key, uint16_t value);
ZEB_EXPORT int IniExport(const char* file, const char* section, const char* key, int32_t value);
ZEB_EXPORT int IniExport(const char* file, const char* section, const char* key, uint32_t value);
ZEB_EXPORT int IniExport(const char* file, const char* section, const char* key, float value);
ZEB_EXPORT int IniExport(const char* file, const char* section, const char* key, double value);

// At most this many values form a list; a longer one is refused (0) and the
// stored value stays.
inline constexpr int32_t kIniListMax = 128;
ZEB_EXPORT int IniExport(const char* file, const char* section, const char* key,
                         const int32_t* values, int32_t count);

// Read: a missing key or an empty value gives the default; a text that is not
// a number gives 0 (the conversion's result), not the default.
ZEB_EXPORT void IniImport(const char* file, const char* section, const char* key,
                          std::string& value, const std::string& defaultValue);
ZEB_EXPORT void IniImport(const char* file, const char* section, const char* key,
                          uint16_t& value, uint16_t defaultValue);
ZEB_EXPORT void IniImport(const char* file, const char* section, const char* key,
                          int32_t& value, int32_t defaultValue);
ZEB_EXPORT void IniImport(const char* file, const char* section, const char* key,
                          uint32_t& value, uint32_t defaultValue);
ZEB_EXPORT void IniImport(const char* file, const char* section, const char* key,
                          float& value, float defaultValue);
ZEB_EXPORT void IniImport(const char* file, const char* section, const char* key,
                          double& value, double defaultValue);

// Reads a list: the pieces between commas (empty ones skipped) are counted, the
// first `count` stored, the entries past the pieces found set to the default.
// Returns the number of pieces, which may exceed `count`.
ZEB_EXPORT int IniImport(const char* file, const char* section, const char* key,
                         int32_t* values, int32_t count, int32_t defaultValue);
