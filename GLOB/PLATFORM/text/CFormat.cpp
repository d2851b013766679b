/*
 * Formats printf-style text under the C locale, either into a caller's buffer or into a string of
 * bounded length.
 */
#include "PLATFORM/text/CFormat.h"

#include "PLATFORM/text/CLocale.h"
#include "PLATFORM/text/RunTimeFormat.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace plat {

int VFormatC(char* buffer, size_t size, const char* format, va_list args)
{
    // uselocale affects the calling thread only; the previous locale must be put back before
    // returning.
    const locale_t previous = uselocale(CLocaleHandle());
    const int length = VFormatRunTimeFixed(buffer, size, format, args);
    uselocale(previous);
    return length;
}

std::string VFormatCLimited(size_t limit, const char* format, va_list args)
{
    std::vector<char> buffer(limit + 1);
    const int length = VFormatC(buffer.data(), buffer.size(), format, args);
    if (length < 0)
        return {};
    // The length can exceed what was stored: 300 characters with a limit of 256 yield 256.
    return std::string(buffer.data(), std::min(static_cast<size_t>(length), limit));
}

}  // namespace plat
