// Regular expressions from outside: the input is a flags byte, then the
// pattern, the subject and a replacement, separated by zero bytes.

#include "WVS/regexp/RegExp.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

// The next zero-separated part of the input.
std::string NextPart(const uint8_t*& data, const uint8_t* end)
{
    const uint8_t* stop = static_cast<const uint8_t*>(std::memchr(data, 0, size_t(end - data)));
    if (!stop)
        stop = end;
    std::string part(reinterpret_cast<const char*>(data), size_t(stop - data));
    data = stop == end ? end : stop + 1;
    return part;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t* end = data + size;
    const int flags = *data++ & 1;
    const std::string pattern = NextPart(data, end);
    const std::string subject = NextPart(data, end);
    const std::string replacement = NextPart(data, end);

    CRegExpEx re(pattern.c_str(), flags);
    if (!re.Match(subject.c_str()))
        return 0;
    // A match lies inside the subject, and so does every group that took part.
    for (unsigned n = 0; n < 20; ++n) {
        const int start = re.SubStart(n);
        const int length = re.SubLength(n);
        if (n == 0 && start < 0)
            __builtin_trap();
        if (start >= 0 && (length < 0 || size_t(start) + size_t(length) > subject.size()))
            __builtin_trap();
        if (re[n].size() != size_t(start >= 0 ? length : 0))
            __builtin_trap();
    }
    re.SubStrings();
    re.GetReplaceString(replacement.c_str());

    // A copy shares the program and matches on its own.
    CRegExpEx copy(re);
    copy.Match(replacement.c_str());
    return 0;
}
