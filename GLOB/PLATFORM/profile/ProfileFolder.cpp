#include "PLATFORM/profile/ProfileFolder.h"

#include <cstdlib>
#include <filesystem>

namespace plat {

namespace {

std::string FromEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

}  // namespace

std::string ProfileFolder()
{
    if (std::string dir = FromEnvironment("ZEB_REGISTRY_DIR"); !dir.empty())
        return dir;
    std::string config = FromEnvironment("XDG_CONFIG_HOME");
    if (config.empty())
        config = FromEnvironment("HOME") + "/.config";
    return config + "/zeb";
}

std::string ProfileFilePath(const std::string& file)
{
    if (file.find('/') != std::string::npos)
        return file;
    return ProfileFolder() + "/" + file;
}

bool MakeProfileFolder()
{
    std::error_code ec;
    std::filesystem::create_directories(ProfileFolder(), ec);
    return !ec;
}

}  // namespace plat
