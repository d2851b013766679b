#pragma once

// Sets of command values for the tables of what each connection kind carries.

#include <cstdint>
#include <initializer_list>
#include <set>

namespace devtest {

inline std::set<uint32_t> Range(uint32_t first, uint32_t last)
{
    std::set<uint32_t> values;
    for (uint32_t v = first; v <= last; ++v)
        values.insert(v);
    return values;
}

inline std::set<uint32_t> Join(std::initializer_list<std::set<uint32_t>> parts)
{
    std::set<uint32_t> all;
    for (const auto& part : parts)
        all.insert(part.begin(), part.end());
    return all;
}

}  // namespace devtest
