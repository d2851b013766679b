/*
 * Turns typed values into profile text and back. Exports format the value and hand it to Write;
 * numeric imports fetch the text with Read and convert it through ImportScalar, which puts the
 * default in place of an empty text. Lists have their own loops in both directions, and the
 * reading one also counts pieces beyond the caller's array, so the caller can tell that it was too
 * short.
 */
#include "VASKO32/ini/TypedIni.h"

#include "PLATFORM/profile/PrivateProfile.h"
#include "PLATFORM/text/Numbers.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kFloatDigits = 6;
constexpr int kDoubleDigits = 15;
constexpr int kRoundTripDigits = 17;  // enough for every double to read back

int Write(const char* file, const char* section, const char* key, const std::string& text)
{
    return plat::WritePrivateProfileString(section, key, text, file) ? 1 : 0;
}

// The empty fallback makes a missing key look like an empty value, so callers test only for empty
// text.
std::string Read(const char* file, const char* section, const char* key)
{
    return plat::GetPrivateProfileString(section, key, "", file);
}

// Converts the stored text, or gives the default when there is none.
template <typename T, typename Convert>
void ImportScalar(const char* file, const char* section, const char* key, T& value,
                  T defaultValue, Convert convert)
{
    const std::string text = Read(file, section, key);
    value = text.empty() ? defaultValue : static_cast<T>(convert(text.c_str()));
}

}  // namespace

int IniExport(const char* file, const char* section, const char* key, const std::string& value)
{
    return Write(file, section, key, value);
}

int IniExport(const char* file, const char* section, const char* key, uint16_t value)
{
    return Write(file, section, key, std::to_string(value));
}

int IniExport(const char* file, const char* section, const char* key, int32_t value)
{
    return Write(file, section, key, std::to_string(value));
}

int IniExport(const char* file, const char* section, const char* key, uint32_t value)
{
    return Write(file, section, key, std::to_string(value));
}

int IniExport(const char* file, const char* section, const char* key, float value)
{
    // Six digits are kept: 1234567 is stored as 1.23457e+006 and comes back as 1234570.
    return Write(file, section, key, plat::Gcvt(value, kFloatDigits));
}

int IniExport(const char* file, const char* section, const char* key, double value)
{
    std::string text = plat::Gcvt(value, kDoubleDigits);
    // The sum 0.1 + 0.2 gives 0.3 with 15 digits, which reads back as a different double, so it is
    // formatted again with 17. NaN never equals itself; the finite test keeps it and the
    // infinities out of this step.
    if (std::isfinite(value) && plat::AtoF(text.c_str()) != value)
        text = plat::Gcvt(value, kRoundTripDigits);  // DBL_MAX with 15 digits reads back as inf
    return Write(file, section, key, text);
}

int IniExport(const char* file, const char* section, const char* key, const int32_t* values,
              int32_t count)
{
    // Checked before anything is written. A count of 0 passes even with a null array and stores an
    // empty text.
    if (count < 0 || count > kIniListMax || (count > 0 && !values))
        return 0;
    std::string text;
    for (int32_t i = 0; i < count; ++i) {
        if (i > 0)
            text += ',';
        text += std::to_string(values[i]);
    }
    return Write(file, section, key, text);
}

void IniImport(const char* file, const char* section, const char* key, std::string& value,
               const std::string& defaultValue)
{
    value = plat::GetPrivateProfileString(section, key, defaultValue, file);
}

void IniImport(const char* file, const char* section, const char* key, uint16_t& value,
               uint16_t defaultValue)
{
    // The cast wraps modulo 65536: 65537 becomes 1 and -1 becomes 65535.
    ImportScalar(file, section, key, value, defaultValue, plat::AtoI);  // kept to 16 bits
}

void IniImport(const char* file, const char* section, const char* key, int32_t& value,
               int32_t defaultValue)
{
    ImportScalar(file, section, key, value, defaultValue, plat::AtoI);
}

void IniImport(const char* file, const char* section, const char* key, uint32_t& value,
               uint32_t defaultValue)
{
    // A signed 32-bit conversion would not cover values above 2147483647.
    ImportScalar(file, section, key, value, defaultValue, plat::StrToUL);
}

void IniImport(const char* file, const char* section, const char* key, float& value,
               float defaultValue)
{
    ImportScalar(file, section, key, value, defaultValue,
                 [](const char* text) { return plat::NarrowToFloat(plat::AtoF(text)); });
}

void IniImport(const char* file, const char* section, const char* key, double& value,
               double defaultValue)
{
    ImportScalar(file, section, key, value, defaultValue, plat::AtoF);
}

int IniImport(const char* file, const char* section, const char* key, int32_t* values,
              int32_t count, int32_t defaultValue)
{
    // Without an array the pieces are still counted, but none is stored.
    if (!values)
        count = 0;
    count = std::max(count, 0);
    const std::string text = Read(file, section, key);
    int32_t pieces = 0;
    // With room for 4 and a default of 9, "5,,7" gives 5, 7, 9, 9 and returns 2; "5,6,7" with room
    // for 2 stores 5 and 6 and returns 3.
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find(',', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start) {
            if (pieces < count)
                values[pieces] = plat::AtoI(text.substr(start, end - start).c_str());
            ++pieces;
        }
        start = end + 1;
    }
    for (int32_t i = pieces; i < count; ++i)
        values[i] = defaultValue;
    return pieces;
}
