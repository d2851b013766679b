/*
 * XORs a buffer in place with a fixed byte stream that restarts at each call, so a file must be
 * passed whole, not in pieces.
 */
#include "WVS/errors/ErrTextKey.h"

namespace zebutil {
namespace {

constexpr uint64_t kMultiplier = 541;
constexpr uint64_t kModulus = 4194301;  // 2^22 - 3, a prime
constexpr uint64_t kSeed = 8627;

}  // namespace

void ApplyErrTextKey(uint8_t* data, size_t size)
{
    uint64_t state = kSeed % kModulus;
    for (size_t i = 0; i < size; ++i) {
        state = (state * kMultiplier + 1) % kModulus;
        data[i] ^= static_cast<uint8_t>(state & 0xFF);
    }
}

}  // namespace zebutil
