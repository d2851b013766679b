/*
 * Keeps zero-filled byte blocks, each with its size in front. The handle is the address the C
 * allocator returned, so resizing and freeing pass it straight back, while the data starts one
 * header further on.
 */
#include "PLATFORM/memory/MemoryBlock.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace plat {
namespace {

// The size lives in a header in front of the bytes; the header keeps the
// bytes aligned for any type.
struct alignas(std::max_align_t) Header {
    uint32_t size;
};

Header* HeaderOf(void* handle)
{
    return static_cast<Header*>(handle);
}

}  // namespace

void* MemBlockAlloc(uint32_t size)
{
    // The header is part of the request, so a size of 0 still gives a real block and null means
    // failure.
    auto* header = static_cast<Header*>(std::calloc(1, sizeof(Header) + size));
    if (header)
        header->size = size;
    return header;
}

void* MemBlockResize(void* handle, uint32_t size)
{
    if (!handle)
        return MemBlockAlloc(size);
    // Read before realloc, which may move the block and end the old handle.
    const uint32_t old = HeaderOf(handle)->size;
    auto* header = static_cast<Header*>(std::realloc(handle, sizeof(Header) + size));
    if (!header)
        return nullptr;
    header->size = size;
    // realloc leaves added bytes undefined; growing from 10 to 25 clears the 15 bytes from offset
    // 10.
    if (size > old)
        std::memset(reinterpret_cast<unsigned char*>(header + 1) + old, 0, size - old);
    return header;
}

void MemBlockFree(void* handle)
{
    std::free(handle);
}

uint32_t MemBlockSize(const void* handle)
{
    return handle ? static_cast<const Header*>(handle)->size : 0;
}

unsigned char* MemBlockData(void* handle)
{
    return handle ? reinterpret_cast<unsigned char*>(HeaderOf(handle) + 1) : nullptr;
}

}  // namespace plat
