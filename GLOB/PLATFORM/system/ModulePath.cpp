/*
 * Finds the running program through /proc and the module holding an address through the dynamic
 * linker, then cuts the file name off for the folder forms.
 */
#include "PLATFORM/system/ModulePath.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <memory>

namespace plat {
namespace {

std::string DirOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    // A file directly under the root keeps its slash: "/app" gives "/", while "/opt/app" gives
    // "/opt".
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::string ExecutablePath()
{
    char buf[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf);
    // readlink cuts a long path silently, so a completely filled buffer counts as a failure.
    if (n <= 0 || n == static_cast<ssize_t>(sizeof buf))
        return {};
    return std::string(buf, static_cast<size_t>(n));
}

std::string ExecutableDir()
{
    return DirOf(ExecutablePath());
}

std::string ModulePath(const void* address)
{
    Dl_info info{};
    link_map* map = nullptr;
    if (!dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) || !map)
        return {};
    // The program itself has an empty name in the link map.
    if (!map->l_name || !*map->l_name)
        return ExecutablePath();
    // realpath allocates the result with malloc, hence the free deleter.
    std::unique_ptr<char, decltype(&std::free)> real(realpath(map->l_name, nullptr), &std::free);
    return real ? std::string(real.get()) : std::string(map->l_name);
}

std::string ModuleDir(const void* address)
{
    return DirOf(ModulePath(address));
}

}  // namespace plat
