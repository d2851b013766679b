/*
 * Maps class names to run-time class records, so that an object can be made from a name alone.
 * Registration objects add their record when they are constructed and take it out when destroyed,
 * while lookups may come from other threads; one mutex guards the map for all of them. The map
 * holds plain pointers and owns no record.
 */
#include "PLATFORM/archive/RuntimeClass.h"

#include <map>
#include <mutex>
#include <stdexcept>
#include <string>

namespace {

// Libraries register from their static initialisers and may be loaded while
// another thread reads an archive, hence the lock.
struct Registry {
    std::mutex mutex;
    // std::less<> lets find take a string_view without building a std::string first.
    std::map<std::string, const CRuntimeClass*, std::less<>> byName;
};

Registry& TheRegistry()
{
    // Built on first use, so registrations in the static initialisers of other source files find
    // it ready in whatever order they run.
    static Registry registry;
    return registry;
}

}  // namespace

CObject* CRuntimeClass::CreateObject() const
{
    return m_create ? m_create() : nullptr;
}

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const
{
    // A class counts as derived from itself; a null base gives false, because the loop ends before
    // null is compared.
    for (const CRuntimeClass* cls = this; cls; cls = cls->m_base) {
        if (cls == base)
            return true;
    }
    return false;
}

const CRuntimeClass* CRuntimeClass::FromName(std::string_view name)
{
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    const auto it = registry.byName.find(name);
    return it == registry.byName.end() ? nullptr : it->second;
}

CObject* CRuntimeClass::CreateObject(std::string_view name)
{
    const CRuntimeClass* cls = FromName(name);
    return cls ? cls->CreateObject() : nullptr;
}

namespace plat {

bool RegisterRuntimeClass(const CRuntimeClass* cls)
{
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    const auto [it, inserted] = registry.byName.emplace(cls->m_name, cls);
    // emplace leaves an existing entry alone, so registering the same record again still succeeds.
    return inserted || it->second == cls;
}

void UnregisterRuntimeClass(const CRuntimeClass* cls)
{
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    const auto it = registry.byName.find(std::string_view(cls->m_name));
    if (it != registry.byName.end() && it->second == cls)
        registry.byName.erase(it);
}

RuntimeClassRegistration::RuntimeClassRegistration(const CRuntimeClass* cls) : m_class(cls)
{
    // When this throws, the destructor does not run, so the entry of the first class stays.
    if (!RegisterRuntimeClass(cls))
        throw std::logic_error(std::string("run-time class \"") + cls->m_name + "\" registered twice");
}

RuntimeClassRegistration::~RuntimeClassRegistration()
{
    UnregisterRuntimeClass(m_class);
}

}  // namespace plat
