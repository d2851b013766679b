#pragma once

#include "PLATFORM/Export.h"
#include "PLATFORM/archive/Object.h"

#include <memory>

class RbUpdateSender;

// Base of the classes of which the process holds at most one object, found by
// class. A derived class is made by name:
//
//   class ZEB_EXPORT XDevManager : public VkSingleton {
//       ZEB_DECLARE_CLASS(XDevManager)
//       ...
//   };
//   ZEB_IMPLEMENT_SERIAL(XDevManager, VkSingleton, CRuntimeClass::kNoSchema)
//
//   auto* manager = static_cast<XDevManager*>(VkSingleton::Instance(&XDevManager::runtimeClass));
//
// The singleton constructed last is deleted at process exit unless its owner
// deleted it before; the others are their owners' to delete. A destructor that
// runs at exit must not rely on libraries finalised before this one.
// Used on one thread (the GUI thread) only.
class ZEB_EXPORT VkSingleton : public CObject {
    ZEB_DECLARE_CLASS(VkSingleton)
public:
    // The one object of that class, made on first use; null when the class
    // cannot be made by name or is no VkSingleton.
    static VkSingleton* Instance(const CRuntimeClass* cls);

    // The sender through which the singleton tells others that it changed.
    RbUpdateSender* GetPublisher() const;

    // Deleting it lets the next Instance call make a new one.
    ~VkSingleton() override;
    VkSingleton(const VkSingleton&) = delete;
    VkSingleton& operator=(const VkSingleton&) = delete;

protected:
    VkSingleton();

private:
    class PublisherHolder;  // an update evaluator, for its sender only
    std::unique_ptr<PublisherHolder> m_publisherHolder;
};
