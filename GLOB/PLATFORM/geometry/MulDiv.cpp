/*
 * Scales an integer by a fraction without overflow in between.
 */
#include "PLATFORM/geometry/MulDiv.h"

#include <limits>

int32_t MulDiv(int32_t a, int32_t b, int32_t c)
{
    if (c == 0) return -1;
    const int64_t product = int64_t(a) * b;
    int64_t quotient = product / c;
    const int64_t rest = product % c;
    const int64_t absRest = rest < 0 ? -rest : rest;
    const int64_t absDivisor = c < 0 ? -int64_t(c) : int64_t(c);
    // Division truncates toward zero, so half or more of the divisor left over moves the quotient
    // outward: 7 × 1 / 2 gives 3 rest 1 and becomes 4, -7 × 1 / 2 becomes -4.
    if (2 * absRest >= absDivisor) quotient += (product < 0) == (c < 0) ? 1 : -1;
    if (quotient < std::numeric_limits<int32_t>::min() || quotient > std::numeric_limits<int32_t>::max()) return -1;
    return static_cast<int32_t>(quotient);
}
