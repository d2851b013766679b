/*
 * Checks descriptors for mapping, maps and unmaps views, and tells file sizes, turning the
 * system's failure values into false, null or -1.
 */
#include "PLATFORM/files/MemoryMap.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>

namespace plat {

bool DescriptorAllows(int fd, ViewProtection protection)
{
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0)
        return false;
    const int mode = flags & O_ACCMODE;
    if (protection == ViewProtection::readWrite)
        return mode == O_RDWR;
    // A private view needs only read access, since its writes never reach the file.
    return mode == O_RDONLY || mode == O_RDWR;
}

void* MapView(int fd, size_t length, ViewProtection protection)
{
    const int prot = protection == ViewProtection::readOnly ? PROT_READ : PROT_READ | PROT_WRITE;
    const int share = protection == ViewProtection::writeCopy ? MAP_PRIVATE : MAP_SHARED;
    void* view = ::mmap(nullptr, length, prot, share, fd, 0);
    // mmap reports failure as MAP_FAILED, which is not null; a length of 0 fails this way too.
    return view == MAP_FAILED ? nullptr : view;
}

void UnmapView(void* view, size_t length)
{
    // The length must be the one given to MapView, or part of the view stays mapped.
    if (view)
        ::munmap(view, length);
}

int64_t FileSize(int fd)
{
    struct stat st{};
    return ::fstat(fd, &st) == 0 ? int64_t(st.st_size) : -1;
}

}  // namespace plat
