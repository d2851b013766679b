/*
 * Counts the calls running on each registered object, so that removal can wait for them. Use and
 * UseId raise the count under the lock through Enter, run the callback unlocked, then drop it
 * through Leave, which wakes a waiting Remove at zero.
 */
#include "COMM/core/LiveRegistry.h"

#include "PLATFORM/system/ObjectIds.h"

namespace comm {

DWORD LiveRegistry::Add(void* object)
{
    std::lock_guard guard(m_lock);
    m_users[object] = 0;
    return plat::RegisterObjectId(object);
}

void LiveRegistry::Remove(void* object, DWORD id)
{
    std::unique_lock guard(m_lock);
    auto it = m_users.find(object);
    if (it == m_users.end())
        return;
    // The wait releases the lock, so running calls can get into Leave. A callback that removes its
    // own object would wait for itself forever.
    m_left.wait(guard, [&] { return it->second == 0; });
    m_users.erase(it);
    if (id)
        plat::RemoveObjectId(id);
}

bool LiveRegistry::Contains(const void* object) const
{
    std::lock_guard guard(m_lock);
    return object && m_users.count(object) != 0;
}

// The caller must already hold m_lock, unlike Leave, which takes it itself.
bool LiveRegistry::Enter(void* object)
{
    auto it = m_users.find(object);
    if (!object || it == m_users.end())
        return false;
    ++it->second;
    return true;
}

void LiveRegistry::Leave(void* object)
{
    std::lock_guard guard(m_lock);
    // Removals of different objects share this one condition, hence notify_all.
    if (--m_users[object] == 0)
        m_left.notify_all();
}

bool LiveRegistry::Use(void* object, const std::function<void()>& fn)
{
    {
        std::lock_guard guard(m_lock);
        if (!Enter(object))
            return false;
    }
    fn();
    Leave(object);
    return true;
}

bool LiveRegistry::UseId(DWORD id, const std::function<void(void*)>& fn)
{
    void* object = nullptr;
    {
        std::lock_guard guard(m_lock);
        // The id leaves the table only after its object left this registry,
        // so an object found here under the lock is the one of the id.
        object = id ? plat::LookupObjectId(id) : nullptr;
        if (!Enter(object))
            return false;
    }
    fn(object);
    Leave(object);
    return true;
}

}  // namespace comm
