/*
 * Works out where profile and state files lie from environment variables, with the account's home
 * folder as the last resort. The path functions only build strings; MakeProfileFolder is the one
 * that creates anything on disk.
 */
#include "PLATFORM/profile/ProfileFolder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace plat {

namespace {

std::string FromEnvironment(const char* name)
{
    // Unset and empty variables look alike to the callers, so both lead to the fallback.
    const char* value = std::getenv(name);
    return value ? value : "";
}

// $HOME, else the home folder of the user's account (services start without HOME).
std::string HomeFolder()
{
    if (std::string home = FromEnvironment("HOME"); !home.empty())
        return home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // A missing account returns 0 with a null result, hence both tests.
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir)
        return {};
    return found->pw_dir;
}

}  // namespace

std::string ProfileFolder()
{
    if (std::string dir = FromEnvironment("ZEB_REGISTRY_DIR"); !dir.empty())
        return dir;
    std::string config = FromEnvironment("XDG_CONFIG_HOME");
    if (config.empty())
        config = HomeFolder() + "/.config";
    return config + "/zeb";
}

std::string StateFolder()
{
    if (std::string state = FromEnvironment("XDG_STATE_HOME"); !state.empty())
        return state;
    return HomeFolder() + "/.local/state";
}

std::string ProfileFilePath(const std::string& file)
{
    // "./a.ini" therefore stays relative to the working directory, while "a.ini" goes to the
    // profile folder.
    if (file.find('/') != std::string::npos)
        return file;
    return ProfileFolder() + "/" + file;
}

bool MakeProfileFolder()
{
    std::error_code ec;
    std::filesystem::create_directories(ProfileFolder(), ec);
    // create_directories returns false for an existing folder, so success is judged by the error
    // code.
    return !ec;
}

}  // namespace plat
