#pragma once

#include "COMM/core/CommTypes.h"
#include "PLATFORM/Export.h"

#include <map>
#include <string>

// A parsed port configuration string: KEY=value entries, keys upper-case; the
// whole text (leading blanks removed) stands under the empty key.
class ZEB_EXPORT CPropertyMap {
public:
    // 0, or 2 for a bad entry (the entries before it stay).
    DWORD Parse(const char* text);
    // The value of a key in any case; empty when absent.
    std::string Get(const char* key) const;
    // Replaces or adds an entry.
    void Set(const char* key, const std::string& value);

    bool IsEmpty() const { return m_entries.empty(); }
    const std::map<std::string, std::string>& Entries() const { return m_entries; }

private:
    std::map<std::string, std::string> m_entries;
};

// Joins a port class name and its configuration as NAME(config).
ZEB_EXPORT void MergePortAndConfig(const char* name, const char* config, std::string& out);
// Splits NAME(config) again; both empty when there is no '('.
ZEB_EXPORT void ParsePortAndConfig(const char* text, std::string& name, std::string& config);
