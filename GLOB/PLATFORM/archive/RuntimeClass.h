#pragma once

#include "PLATFORM/Export.h"

#include <cstdint>
#include <string_view>

class CObject;

// What a class tells about itself at run time: its name, the schema its stored
// form has, how to make a new instance, and its base class. One record per
// class, made by ZEB_IMPLEMENT_SERIAL / ZEB_IMPLEMENT_DYNAMIC (Object.h).
struct ZEB_EXPORT CRuntimeClass {
    // Schema of a class that cannot be stored (no creation function).
    static constexpr uint16_t kNoSchema = 0xFFFF;

    const char* m_name;
    uint16_t m_schema;
    CObject* (*m_create)();  // null for classes that cannot be made by name
    const CRuntimeClass* m_base;  // null for CObject

    // A new instance, or null when the class cannot be made by name.
    CObject* CreateObject() const;
    // Whether an archive can store the class and make it again when loading.
    bool IsSerializable() const { return m_create && m_schema != kNoSchema; }
    bool IsDerivedFrom(const CRuntimeClass* base) const;

    // The registered class of that name (case counts), or null.
    static const CRuntimeClass* FromName(std::string_view name);
    // A new instance of the registered class of that name, or null.
    static CObject* CreateObject(std::string_view name);
};

namespace plat {

// The process-wide registry of run-time classes by name. Registering a second,
// different class under a name already taken fails; the first one stays.
ZEB_EXPORT bool RegisterRuntimeClass(const CRuntimeClass* cls);
// Removes the class, if it is the one registered under its name.
ZEB_EXPORT void UnregisterRuntimeClass(const CRuntimeClass* cls);

// Keeps a class registered for the life of the module that defines it, so an
// unloaded library leaves no dangling entry. A name taken twice is a build
// mistake that would make stored files load the wrong class: it throws.
class ZEB_EXPORT RuntimeClassRegistration {
public:
    explicit RuntimeClassRegistration(const CRuntimeClass* cls);
    ~RuntimeClassRegistration();
    RuntimeClassRegistration(const RuntimeClassRegistration&) = delete;
    RuntimeClassRegistration& operator=(const RuntimeClassRegistration&) = delete;

private:
    const CRuntimeClass* m_class;
};

}  // namespace plat
