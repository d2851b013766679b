/*
 * Picks the temporary folder and creates uniquely named files in it; an empty TMPDIR counts as
 * unset.
 */
#include "PLATFORM/files/TempFile.h"

#include <cstdlib>
#include <fcntl.h>
#include <vector>

namespace plat {

std::string TempFolder()
{
    const char* dir = std::getenv("TMPDIR");
    return dir && *dir ? dir : "/tmp";
}

int CreateTempFile(const char* prefix, std::string& path)
{
    const std::string templ = TempFolder() + "/" + (prefix ? prefix : "") + "XXXXXX";
    // mkostemp replaces the X's in place, so it needs a writable, null-terminated buffer.
    std::vector<char> name(templ.begin(), templ.end());
    name.push_back('\0');
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0)
        path = name.data();
    return fd;
}

}  // namespace plat
