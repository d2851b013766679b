#include "KORPROJECT/measdata/ExportFormat.h"

#include "PLATFORM/text/CFormat.h"
#include "PLATFORM/text/Cp1252Utf8.h"
#include "VASKO32/num/CNumString.h"

#include <charconv>
#include <cstdarg>
#include <cstring>
#include <vector>

namespace measdata {

std::string FormatC(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    char small[256];
    const int length = plat::VFormatC(small, sizeof small, format, args);
    va_end(args);
    std::string text;
    if (length >= 0 && size_t(length) < sizeof small) {
        text.assign(small, size_t(length));
    } else if (length >= 0) {
        std::vector<char> large(size_t(length) + 1);
        plat::VFormatC(large.data(), large.size(), format, again);
        text.assign(large.data(), size_t(length));
    }
    va_end(again);
    return text;
}

std::string StoredValueText(double value, bool systemSeparators)
{
    // The shortest text of the float holds at most nine digits, which the
    // nearest double shows unchanged within CNumString's fourteen.
    char digits[64];
    const auto written = std::to_chars(digits, digits + sizeof digits, static_cast<float>(value));
    double shortest = value;
    std::from_chars(digits, written.ptr, shortest);
    return CNumString(shortest, systemSeparators);
}

std::string DateText(const VkTime& time, const std::string& separator)
{
    return FormatC("%u%s%u%s%d", unsigned(time.GetDay()), separator.c_str(), unsigned(time.GetMonth()),
                   separator.c_str(), int(time.GetYear()) + 1900);
}

std::string TimeText(const VkTime& time, const std::string& separator)
{
    return FormatC("%.2u%s%.2u%s%.2u", unsigned(time.GetHour()), separator.c_str(), unsigned(time.GetMin()),
                   separator.c_str(), unsigned(time.GetSec()));
}

std::string TimeTextWithMilliseconds(const VkTime& time, const std::string& separator,
                                     const std::string& millisecondSeparator)
{
    return TimeText(time, separator) + millisecondSeparator + FormatC("%.3d", int(time.GetMSec()));
}

std::string EscapeFileName(const std::string& name)
{
    std::string escaped;
    escaped.reserve(name.size());
    for (const char c : name) {
        if (c != '\0' && std::strchr("/\\:*?\"<>|", c))
            escaped += FormatC("^%02x", unsigned(static_cast<unsigned char>(c)));
        else
            escaped.push_back(c);
    }
    return escaped;
}

std::string OutputPath(const std::string& dataPath, const std::string& fileName)
{
    const size_t slash = dataPath.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : dataPath.substr(0, slash + 1);
    return folder + plat::Cp1252ToUtf8(fileName);
}

}  // namespace measdata
