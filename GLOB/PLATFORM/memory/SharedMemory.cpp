/*
 * Creates or opens a named POSIX shared-memory object and maps it into the process. Create and
 * Open first drop an earlier mapping, then get a descriptor, check or size the object and hand the
 * descriptor to Map. The name and the mapping live apart: Unmap ends this process's view, Remove
 * takes away the name.
 */
#include "PLATFORM/memory/SharedMemory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace plat {

SharedMemory::~SharedMemory()
{
    Unmap();
}

void SharedMemory::Unmap()
{
    if (m_data)
        ::munmap(m_data, m_size);
    m_data = nullptr;
    m_size = 0;
}

// Takes over fd and closes it whether or not mmap succeeds; a mapping stays valid without its
// descriptor. Callers unmap first, as the members are overwritten here.
SharedMemoryResult SharedMemory::Map(int fd, size_t size)
{
    void* data = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    if (data == MAP_FAILED)
        return SharedMemoryResult::Failed;
    m_data = data;
    m_size = size;
    return SharedMemoryResult::Ok;
}

SharedMemoryResult SharedMemory::Create(const std::string& name, size_t size)
{
    Unmap();
    // O_EXCL makes the check for an existing name and the creation one step, so of two makers one
    // gets NameTaken.
    const int fd = ::shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno == EEXIST ? SharedMemoryResult::NameTaken : SharedMemoryResult::Failed;
    // A new object has length 0; growing it supplies the zero bytes.
    if (::ftruncate(fd, static_cast<off_t>(size)) != 0) {
        ::close(fd);
        Remove(name);
        return SharedMemoryResult::Failed;
    }
    const SharedMemoryResult result = Map(fd, size);
    if (result != SharedMemoryResult::Ok)
        Remove(name);
    return result;
}

SharedMemoryResult SharedMemory::Open(const std::string& name, size_t size)
{
    Unmap();
    const int fd = ::shm_open(name.c_str(), O_RDWR | O_CLOEXEC, 0);
    if (fd < 0)
        return errno == ENOENT ? SharedMemoryResult::Missing : SharedMemoryResult::Failed;
    // The size is checked before mapping because touching pages past the object's end raises
    // SIGBUS.
    struct stat st {};
    SharedMemoryResult refused = SharedMemoryResult::Ok;
    if (::fstat(fd, &st) != 0)
        refused = SharedMemoryResult::Failed;
    else if (st.st_uid != ::geteuid())
        refused = SharedMemoryResult::NotOwn;
    else if (static_cast<uintmax_t>(st.st_size) < size)
        refused = SharedMemoryResult::TooSmall;
    if (refused != SharedMemoryResult::Ok) {
        ::close(fd);
        return refused;
    }
    return Map(fd, size);
}

bool SharedMemory::Remove(const std::string& name)
{
    return ::shm_unlink(name.c_str()) == 0;
}

}  // namespace plat
