/*
 * Tests a folder with stat and access; making an entry needs search permission (X_OK) as well as
 * write permission.
 */
#include "PLATFORM/files/FolderAccess.h"

#include <sys/stat.h>
#include <unistd.h>

namespace plat {

bool CanWriteInFolder(const std::string& folder)
{
    struct stat info {};
    return !folder.empty() && ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           ::access(folder.c_str(), W_OK | X_OK) == 0;
}

}  // namespace plat
