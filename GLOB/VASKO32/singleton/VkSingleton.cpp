#include "VASKO32/singleton/VkSingleton.h"

#include "VASKO32/singleton/CSmartCleaner.h"
#include "VASKO32/update/RbUpdateEvaluator.h"

#include <map>

ZEB_IMPLEMENT_SERIAL(VkSingleton, CObject, CRuntimeClass::kNoSchema)

class VkSingleton::PublisherHolder : public RbUpdateEvaluator {
};

namespace {

struct VkSingletonInfo {
    VkSingleton* object;
};

// Library statics made on first use, so that start-up order does not matter.
// The cleaner is declared last: it runs first at exit, while the map is still
// there for the destructor of the singleton it deletes.
struct Statics {
    std::map<const CRuntimeClass*, VkSingletonInfo> m_InstanceMap;
    CSmartCleaner m_SmartCleaner;

    ~Statics() { gone = true; }
    static inline bool gone = false;  // a singleton deleted later finds nothing to update
};

Statics& TheStatics()
{
    static Statics statics;
    return statics;
}

}  // namespace

VkSingleton::VkSingleton() : m_publisherHolder(std::make_unique<PublisherHolder>())
{
    if (!Statics::gone)
        TheStatics().m_SmartCleaner.SetObject(this);
}

VkSingleton::~VkSingleton()
{
    if (Statics::gone)
        return;
    Statics& statics = TheStatics();
    // By object, not by GetRuntimeClass(): in a base destructor that would
    // name VkSingleton rather than the class that was made.
    std::erase_if(statics.m_InstanceMap,
                  [this](const auto& entry) { return entry.second.object == this; });
    if (statics.m_SmartCleaner.GetObject() == this)
        statics.m_SmartCleaner.SetObject(nullptr);
}

VkSingleton* VkSingleton::Instance(const CRuntimeClass* cls)
{
    if (!cls || Statics::gone)
        return nullptr;
    auto& map = TheStatics().m_InstanceMap;
    if (const auto entry = map.find(cls); entry != map.end())
        return entry->second.object;
    if (!cls->IsDerivedFrom(&VkSingleton::runtimeClass))
        return nullptr;
    CObject* made = cls->CreateObject();
    auto* object = dynamic_cast<VkSingleton*>(made);
    if (!object) {
        delete made;
        return nullptr;
    }
    map[cls] = VkSingletonInfo{object};
    return object;
}

RbUpdateSender* VkSingleton::GetPublisher() const
{
    return m_publisherHolder->GetUpdSnd();
}
