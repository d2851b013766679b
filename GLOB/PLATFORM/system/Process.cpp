#include "PLATFORM/system/Process.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

namespace plat {

uint32_t CurrentProcessId()
{
    return static_cast<uint32_t>(::getpid());
}

uint32_t CurrentUserId()
{
    return static_cast<uint32_t>(::geteuid());
}

bool ProcessExists(uint32_t processId)
{
    // 0 and values that turn negative as a pid_t would address process groups.
    if (processId == 0 || processId > static_cast<uint32_t>(std::numeric_limits<pid_t>::max()))
        return false;
    return ::kill(static_cast<pid_t>(processId), 0) == 0 || errno == EPERM;
}

}  // namespace plat
