/*
 * Reads and writes application settings through the key store, one key for each section and one
 * value for each entry. SetProfileKey stores the base key, and each later call has SectionKey
 * build the full key from it. Without a full key, reads return the caller's default and writes and
 * deletions return false.
 */
#include "PLATFORM/profile/AppProfile.h"

#include "PLATFORM/profile/KeyStore.h"

#include <mutex>
#include <optional>

namespace plat {

namespace {

// Guards g_appKey. SectionKey returns a new string, so the lock is already released when the key
// store is called.
std::mutex g_keyMutex;
std::string g_appKey;  // "Software\<company>\<application>", empty until set

// The key of a section, or nothing while the application has not set its key;
// an empty entry would name the key's default value, which is no profile entry.
std::optional<std::string> SectionKey(std::string_view section, std::string_view entry)
{
    std::lock_guard lock(g_keyMutex);
    if (g_appKey.empty() || section.empty() || entry.empty())
        return std::nullopt;
    return g_appKey + "\\" + std::string(section);
}

}  // namespace

void SetProfileKey(std::string_view company, std::string_view application)
{
    std::lock_guard lock(g_keyMutex);
    // An application "App" of company "Co" gives "Software\Co\App", and section "View" then lives
    // under "Software\Co\App\View". An empty application name switches the profile off again.
    g_appKey = application.empty()
                   ? std::string()
                   : "Software\\" + std::string(company) + "\\" + std::string(application);
}

std::string GetProfileString(std::string_view section, std::string_view entry,
                             std::string_view defaultValue)
{
    std::string value;
    const auto key = SectionKey(section, entry);
    if (key && RegReadString(HKEY_CURRENT_USER, *key, entry, value))
        return value;
    return std::string(defaultValue);
}

int32_t GetProfileInt(std::string_view section, std::string_view entry, int32_t defaultValue)
{
    int32_t value = 0;
    const auto key = SectionKey(section, entry);
    // The default covers both a missing key and a failed read.
    if (key && RegReadInt(HKEY_CURRENT_USER, *key, entry, value))
        return value;
    return defaultValue;
}

bool WriteProfileString(std::string_view section, std::string_view entry, std::string_view value)
{
    const auto key = SectionKey(section, entry);
    return key && RegWriteString(HKEY_CURRENT_USER, *key, entry, value);
}

bool WriteProfileInt(std::string_view section, std::string_view entry, int32_t value)
{
    const auto key = SectionKey(section, entry);
    return key && RegWriteInt(HKEY_CURRENT_USER, *key, entry, value);
}

bool DeleteProfileEntry(std::string_view section, std::string_view entry)
{
    const auto key = SectionKey(section, entry);
    return key && RegDeleteValue(HKEY_CURRENT_USER, *key, entry);
}

}  // namespace plat
