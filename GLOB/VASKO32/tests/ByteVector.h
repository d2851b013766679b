#pragma once

#include <cstdint>
#include <vector>

namespace vaskotest {

using Bytes = std::vector<uint8_t>;

// One byte sequence after another.
inline Bytes operator+(Bytes head, const Bytes& tail)
{
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

}  // namespace vaskotest
