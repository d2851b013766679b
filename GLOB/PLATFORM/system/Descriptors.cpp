#include "PLATFORM/system/Descriptors.h"

#include <cerrno>

#include <dirent.h>
#include <sys/resource.h>

namespace plat {

int RaiseDescriptorLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return errno;
    if (limit.rlim_cur == limit.rlim_max)
        return 0;
    limit.rlim_cur = limit.rlim_max;
    return ::setrlimit(RLIMIT_NOFILE, &limit) == 0 ? 0 : errno;
}

std::optional<size_t> FreeDescriptors()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return std::nullopt;
    DIR* folder = ::opendir("/proc/self/fd");
    if (!folder) {
        if (errno == EMFILE || errno == ENFILE)
            return 0;
        return std::nullopt;
    }
    // The listing's own descriptor counts: it is what the next open gets.
    size_t open = 0;
    while (const dirent* entry = ::readdir(folder))
        if (entry->d_name[0] != '.')
            ++open;
    ::closedir(folder);
    return open >= limit.rlim_cur ? 0 : size_t(limit.rlim_cur - open);
}

}  // namespace plat
