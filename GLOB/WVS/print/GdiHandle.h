#pragma once

#include "PLATFORM/Export.h"
#include "PLATFORM/archive/Object.h"

#include <memory>

class CGdiObject;

// The shared part of a drawing-object handle: owns the drawing object and
// counts the handles that share it.
class ZEB_EXPORT VkGDIObjectImp : public CObject {
public:
    ~VkGDIObjectImp() override;
    VkGDIObjectImp(const VkGDIObjectImp&) = delete;
    VkGDIObjectImp& operator=(const VkGDIObjectImp&) = delete;

    // Makes the drawing object (MakeGDIObject), keeps and returns it.
    CGdiObject* Create();
    void AddRef() { ++m_refs; }
    int Release() { return --m_refs; }  // the new count
    CGdiObject* GetObject() const { return m_object.get(); }

protected:
    VkGDIObjectImp();
    virtual CGdiObject* MakeGDIObject() = 0;

private:
    int m_refs = 0;
    std::unique_ptr<CGdiObject> m_object;
};

// A cheap handle: copies share one implementation; the last one deletes it.
class ZEB_EXPORT VkGDIObject : public CObject {
public:
    VkGDIObject() = default;
    VkGDIObject(const VkGDIObject& other);
    ~VkGDIObject() override;
    virtual VkGDIObject& operator=(const VkGDIObject& other);

    // Gives up the share held so far, then makes a new implementation and its
    // drawing object, into which the caller loads the picture.
    CGdiObject* Create();
    // Null before Create.
    CGdiObject* GetObject() const;

protected:
    virtual VkGDIObjectImp* MakeVkGDIObjectImp() = 0;

private:
    void Share(VkGDIObjectImp* imp);
    void Drop();

    VkGDIObjectImp* m_imp = nullptr;
};

class ZEB_EXPORT VkBitmapImp : public VkGDIObjectImp {
protected:
    CGdiObject* MakeGDIObject() override;
};

// The handle kind for bitmaps: its drawing object is a CBitmap.
class ZEB_EXPORT VkBitmap : public VkGDIObject {
public:
    VkBitmap() = default;
    VkBitmap(const VkBitmap& other) = default;
    VkBitmap& operator=(const VkBitmap& other)
    {
        VkGDIObject::operator=(other);
        return *this;
    }

protected:
    VkGDIObjectImp* MakeVkGDIObjectImp() override;
};
