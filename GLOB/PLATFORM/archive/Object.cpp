/*
 * Defines the root of the run-time class chain; its record has no base, so an IsDerivedFrom walk
 * without a match ends there.
 */
#include "PLATFORM/archive/Object.h"

const CRuntimeClass CObject::runtimeClass{"CObject", CRuntimeClass::kNoSchema, nullptr, nullptr};
static const plat::RuntimeClassRegistration zebRegistration_CObject(&CObject::runtimeClass);

const CRuntimeClass* CObject::GetRuntimeClass() const
{
    return &runtimeClass;
}

void CObject::Serialize(CArchive&)
{
}

bool CObject::IsKindOf(const CRuntimeClass* cls) const
{
    return GetRuntimeClass()->IsDerivedFrom(cls);
}
