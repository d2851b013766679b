#pragma once

#include "COMM/core/CommTypes.h"

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>

namespace comm {

// The live objects of one class (ports, connections), each with its id from
// the platform's object-id table. Other threads reach an object only through
// Use, and an object that leaves waits until no such call runs on it, so a
// pointer or id held elsewhere is never used after the object is gone.
// The registry's own lock is a leaf: no callback runs under it.
class LiveRegistry {
public:
    // Registers object and returns its id.
    DWORD Add(void* object);
    // Unregisters it and waits until no Use call runs on it any more.
    void Remove(void* object, DWORD id);
    bool Contains(const void* object) const;
    // Runs fn on the live object; false when it is not registered.
    bool Use(void* object, const std::function<void()>& fn);
    // Runs fn on the live object of an id; false when there is none.
    bool UseId(DWORD id, const std::function<void(void*)>& fn);

private:
    bool Enter(void* object);
    void Leave(void* object);

    mutable std::mutex m_lock;
    std::condition_variable m_left;
    std::map<const void*, int> m_users;  // live objects and the calls running on them
};

}  // namespace comm
