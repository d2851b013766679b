#include "PLATFORM/system/Descriptors.h"

#include <cerrno>

#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>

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

namespace {

// The open descriptors by their list: a scan of every one. The listing's own
// descriptor counts: it is what the next open gets.
std::optional<size_t> ListedDescriptors(size_t limit)
{
    DIR* folder = ::opendir("/proc/self/fd");
    if (!folder) {
        if (errno == EMFILE || errno == ENFILE)
            return limit;
        return std::nullopt;
    }
    size_t open = 0;
    while (const dirent* entry = ::readdir(folder))
        if (entry->d_name[0] != '.')
            ++open;
    ::closedir(folder);
    return open;
}

}  // namespace

std::optional<size_t> FreeDescriptors()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return std::nullopt;
    // The kernel (from 6.2) gives the count as the list's size, without the
    // scan that costs milliseconds when a flood of calls holds thousands;
    // an older one gives 0.
    struct stat list {};
    if (::stat("/proc/self/fd", &list) != 0)
        return std::nullopt;
    const std::optional<size_t> open = list.st_size > 0 ? size_t(list.st_size) : ListedDescriptors(limit.rlim_cur);
    if (!open)
        return std::nullopt;
    return *open >= limit.rlim_cur ? 0 : size_t(limit.rlim_cur - *open);
}

}  // namespace plat
