#pragma once

#include "PLATFORM/Export.h"

#include <cstddef>
#include <string>

namespace plat {

enum class SharedMemoryResult { Ok, NameTaken, Missing, NotOwn, TooSmall, Failed };

// A named block of memory that the processes of a user map together: a POSIX
// shared-memory object of mode 0600. The object outlives the processes that
// map it until someone removes it.
class ZEB_EXPORT SharedMemory {
public:
    SharedMemory() = default;
    ~SharedMemory();  // unmaps; the object stays
    SharedMemory(const SharedMemory&) = delete;
    SharedMemory& operator=(const SharedMemory&) = delete;

    // Makes a new object of `size` zero bytes and maps it; NameTaken when an
    // object of that name exists. A failure leaves no object behind.
    SharedMemoryResult Create(const std::string& name, size_t size);
    // Maps the first `size` bytes of an existing object. NotOwn when another
    // user made it, TooSmall when it holds fewer bytes (its maker may have died
    // before sizing it).
    SharedMemoryResult Open(const std::string& name, size_t size);
    // Removes the name; processes that map the object keep their mapping.
    static bool Remove(const std::string& name);

    void* Data() const { return m_data; }

private:
    SharedMemoryResult Map(int fd, size_t size);
    void Unmap();

    void* m_data = nullptr;
    size_t m_size = 0;
};

}  // namespace plat
