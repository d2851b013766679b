/*
 * Shares one drawing object among handles by a reference count, with Share and Drop as the only
 * places that change it. Derived handles choose the implementation, which in turn makes the
 * drawing object.
 */
#include "WVS/print/GdiHandle.h"

#include "PLATFORM/gdi/Bitmap.h"

VkGDIObjectImp::VkGDIObjectImp() = default;
VkGDIObjectImp::~VkGDIObjectImp() = default;

CGdiObject* VkGDIObjectImp::Create()
{
    m_object.reset(MakeGDIObject());
    return m_object.get();
}

VkGDIObject::VkGDIObject(const VkGDIObject& other)
{
    Share(other.m_imp);
}

VkGDIObject::~VkGDIObject()
{
    Drop();
}

VkGDIObject& VkGDIObject::operator=(const VkGDIObject& other)
{
    // Without this test, assigning a sole handle to itself would delete the implementation before
    // sharing it again.
    if (m_imp != other.m_imp) {
        VkGDIObjectImp* const incoming = other.m_imp;
        Drop();
        Share(incoming);
    }
    return *this;
}

CGdiObject* VkGDIObject::Create()
{
    Drop();
    Share(MakeVkGDIObjectImp());
    return m_imp ? m_imp->Create() : nullptr;
}

CGdiObject* VkGDIObject::GetObject() const
{
    return m_imp ? m_imp->GetObject() : nullptr;
}

void VkGDIObject::Share(VkGDIObjectImp* imp)
{
    // Overwrites m_imp without releasing it, so a handle already holding one must Drop first.
    m_imp = imp;
    if (m_imp) m_imp->AddRef();
}

void VkGDIObject::Drop()
{
    if (m_imp && m_imp->Release() == 0) delete m_imp;
    m_imp = nullptr;
}

CGdiObject* VkBitmapImp::MakeGDIObject()
{
    return new CBitmap;
}

VkGDIObjectImp* VkBitmap::MakeVkGDIObjectImp()
{
    return new VkBitmapImp;
}
