#pragma once

#include "PLATFORM/Export.h"

#include <cstdint>

// Pointers that the design keeps in 32-bit fields (job handles, ids handed to
// peers) travel as ids from one process-wide table; a validity check is a
// lookup. Ids are never 0 and are not reused until the 32-bit counter wraps.
namespace plat {

// Registers an object and returns its new id; 0 only when the table is full.
ZEB_EXPORT uint32_t RegisterObjectId(void* object);
// The object of an id, or nullptr when the id is not registered.
ZEB_EXPORT void* LookupObjectId(uint32_t id);
// Forgets an id; false when it was not registered.
ZEB_EXPORT bool RemoveObjectId(uint32_t id);

}  // namespace plat
