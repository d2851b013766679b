/*
 * Turns each registry-style call into a private-profile call: the hive picks the file, the key
 * path the section and the value name the key. The calls pass only names, so a KeyStoreScope open
 * on the same hive and thread serves them from memory. Integers are stored bare and strings
 * quoted, yet both are read through RegReadString.
 */
#include "PLATFORM/profile/KeyStore.h"

#include "PLATFORM/profile/PrivateProfile.h"

#include <charconv>
#include <limits>

namespace plat {

namespace {

// A bare name: the profile layer puts it into the profile folder and creates that.
std::string HiveFile(Hive hive)
{
    switch (hive) {
    case Hive::ClassesRoot:
        return "HKEY_CLASSES_ROOT.ini";
    case Hive::CurrentUser:
        return "HKEY_CURRENT_USER.ini";
    case Hive::LocalMachine:
        break;
    }
    return "HKEY_LOCAL_MACHINE.ini";
}

// Key paths are compared as written, without outer separators.
std::string_view KeyPath(std::string_view key)
{
    // Inner separators stay: "\SOFTWARE\Zeb\" becomes "SOFTWARE\Zeb". A path of separators alone
    // becomes empty, which a write refuses as a section name.
    while (!key.empty() && key.front() == '\\')
        key.remove_prefix(1);
    while (!key.empty() && key.back() == '\\')
        key.remove_suffix(1);
    return key;
}

std::string_view ValueKey(std::string_view valueName)
{
    // A value actually named "@" shares this entry with the default value.
    return valueName.empty() ? std::string_view("@") : valueName;
}

// Accepts exactly an optional '-' and decimal digits within 32 bits, signed or unsigned.
bool ParseInt32(std::string_view text, int32_t& value)
{
    const bool negative = !text.empty() && text.front() == '-';
    if (negative)
        text.remove_prefix(1);
    uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    // The unsigned from_chars takes no sign, so "+5" and "--5" fail; the end check refuses "12x".
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return false;
    // Admits -2147483648 up to 4294967295.
    if (negative ? magnitude > uint64_t{1} << 31 : magnitude > std::numeric_limits<uint32_t>::max())
        return false;
    // Keeps the low 32 bits: "4294967295" gives -1, and for "-5" the wrapped 0 - 5 gives -5.
    value = static_cast<int32_t>(static_cast<uint32_t>(negative ? 0 - magnitude : magnitude));
    return true;
}

}  // namespace

KeyStoreScope::KeyStoreScope(Hive hive) : IniDocumentScope(HiveFile(hive)) {}

bool RegReadString(Hive hive, std::string_view key, std::string_view valueName, std::string& value)
{
    auto found = FindPrivateProfileString(KeyPath(key), ValueKey(valueName), HiveFile(hive));
    if (!found)
        return false;
    value = std::move(*found);
    return true;
}

bool RegReadInt(Hive hive, std::string_view key, std::string_view valueName, int32_t& value)
{
    std::string text;
    return RegReadString(hive, key, valueName, text) && ParseInt32(text, value);
}

bool RegWriteString(Hive hive, std::string_view key, std::string_view valueName,
                    std::string_view value)
{
    // The reader strips just this added pair, so "a" with its own quotes is stored as ""a"" and
    // comes back with them.
    return WritePrivateProfileString(KeyPath(key), ValueKey(valueName),
                                     "\"" + std::string(value) + "\"", HiveFile(hive));
}

bool RegWriteInt(Hive hive, std::string_view key, std::string_view valueName, int32_t value)
{
    return WritePrivateProfileString(KeyPath(key), ValueKey(valueName), std::to_string(value),
                                     HiveFile(hive));
}

bool RegDeleteValue(Hive hive, std::string_view key, std::string_view valueName)
{
    return DeletePrivateProfileKey(KeyPath(key), ValueKey(valueName), HiveFile(hive));
}

}  // namespace plat
