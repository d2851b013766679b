/*
 * Maps 32-bit ids to object pointers in one table, with a mutex held during each operation. The
 * table does not own the objects.
 */
#include "PLATFORM/system/ObjectIds.h"

#include <mutex>
#include <unordered_map>

namespace plat {
namespace {

struct ObjectIdTable {
    std::mutex mutex;
    std::unordered_map<uint32_t, void*> objects;
    uint32_t lastId = 0;
};

ObjectIdTable& TheTable()
{
    static ObjectIdTable table;
    return table;
}

}  // namespace

uint32_t RegisterObjectId(void* object)
{
    ObjectIdTable& t = TheTable();
    std::lock_guard lock(t.mutex);
    // Keeps at least one nonzero id free, so the search below must end.
    if (t.objects.size() >= UINT32_MAX - 1)
        return 0;
    // After a wrap the counter skips 0 and the ids still in use.
    do
        ++t.lastId;
    while (t.lastId == 0 || t.objects.contains(t.lastId));
    t.objects.emplace(t.lastId, object);
    return t.lastId;
}

// The lock is gone once the pointer is returned, so the caller must keep the object alive by other
// means.
void* LookupObjectId(uint32_t id)
{
    ObjectIdTable& t = TheTable();
    std::lock_guard lock(t.mutex);
    const auto it = t.objects.find(id);
    return it == t.objects.end() ? nullptr : it->second;
}

bool RemoveObjectId(uint32_t id)
{
    ObjectIdTable& t = TheTable();
    std::lock_guard lock(t.mutex);
    return t.objects.erase(id) == 1;
}

}  // namespace plat
