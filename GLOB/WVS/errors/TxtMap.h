#pragma once

#include "PLATFORM/archive/Object.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zebutil {

// Texts registered in memory for the numbers of one component, per language.
// The texts share one pool that grows in 4 KB steps; offset 0 means "no text"
// (the pool starts with one byte used). Texts stay until the map dies.
class CTxtMap : public CObject {
public:
    // For a language 1 to 8 that language only; for any other value all eight.
    // Logs and keeps what was there when memory runs out.
    void RegisterErrText(uint16_t number, const char* text, int32_t language);

    // The text in the language (1 to 8), else the first language that has
    // one; empty when the number has no entry.
    std::string Lookup(uint16_t number, int32_t language) const;

private:
    using Offsets = std::array<uint32_t, 8>;
    std::vector<char> m_pool;
    std::map<uint16_t, Offsets> m_offsets;
};

}  // namespace zebutil
