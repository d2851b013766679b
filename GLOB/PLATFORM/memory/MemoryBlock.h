#pragma once

#include "PLATFORM/Export.h"

#include <cstdint>

// Owned heap blocks in place of moveable global memory handles. A handle is an
// opaque pointer to a block that knows its own size; whoever holds the handle
// owns the block and frees it with MemBlockFree. The bytes stay where they are
// until the block is resized.
namespace plat {

// A zero-filled block of size bytes (size may be 0); null when out of memory.
ZEB_EXPORT void* MemBlockAlloc(uint32_t size);
// The block resized to size bytes, new bytes zero-filled. The returned handle
// replaces the old one. Null when out of memory: the old handle stays valid.
ZEB_EXPORT void* MemBlockResize(void* handle, uint32_t size);
// Frees the block; a null handle is ignored.
ZEB_EXPORT void MemBlockFree(void* handle);
// The block's size in bytes; 0 for a null handle.
ZEB_EXPORT uint32_t MemBlockSize(const void* handle);
// The block's first byte; null for a null handle.
ZEB_EXPORT unsigned char* MemBlockData(void* handle);

}  // namespace plat
