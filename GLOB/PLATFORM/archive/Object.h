#pragma once

#include "PLATFORM/Export.h"
#include "PLATFORM/archive/RuntimeClass.h"

class CArchive;

// Root of the classes that know their run-time class and can be stored in an
// archive. A class becomes storable and creatable by name like this:
//
//   // XCfgData.h
//   class ZEB_EXPORT XCfgData : public CObject {
//       ZEB_DECLARE_CLASS(XCfgData)
//   public:
//       void Serialize(CArchive& ar) override;
//       ...
//   };
//
//   // XCfgData.cpp
//   ZEB_IMPLEMENT_SERIAL(XCfgData, CObject, 1)   // name "XCfgData", schema 1
//
// The class needs a default constructor (it may be protected). With the schema
// CRuntimeClass::kNoSchema the class can be made by name but is never stored.
// A class that cannot be made at all (an abstract base, say) uses
// ZEB_IMPLEMENT_DYNAMIC: it then has run-time class information only.
class ZEB_EXPORT CObject {
public:
    static const CRuntimeClass runtimeClass;

    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
    virtual ~CObject() = default;

    virtual const CRuntimeClass* GetRuntimeClass() const;
    // Stores or loads the object's own data; CObject has none.
    virtual void Serialize(CArchive& ar);

    bool IsKindOf(const CRuntimeClass* cls) const;
};

// Inside the class body. Leaves the access public.
#define ZEB_DECLARE_CLASS(cls)                                                              \
public:                                                                                     \
    static const CRuntimeClass runtimeClass;                                                \
    const CRuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }         \
    static CObject* CreateInstance();

// In one .cpp file, at namespace scope: registers the class under its own name.
#define ZEB_IMPLEMENT_SERIAL(cls, base, schema)                                             \
    CObject* cls::CreateInstance() { return new cls; }                                      \
    const CRuntimeClass cls::runtimeClass{#cls, (schema), &cls::CreateInstance,             \
                                          &base::runtimeClass};                             \
    static const plat::RuntimeClassRegistration zebRegistration_##cls(&cls::runtimeClass);

#define ZEB_IMPLEMENT_DYNAMIC(cls, base)                                                    \
    const CRuntimeClass cls::runtimeClass{#cls, CRuntimeClass::kNoSchema, nullptr,          \
                                          &base::runtimeClass};                             \
    static const plat::RuntimeClassRegistration zebRegistration_##cls(&cls::runtimeClass);
