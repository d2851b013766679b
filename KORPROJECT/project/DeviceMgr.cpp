/*
 * Keeps the registry of device managers and ends it in a fixed order. The constructor notes the
 * live object in g_live, which lets Destroy delete it without creating one; deleting null does
 * nothing.
 */
#include "KORPROJECT/project/DeviceMgr.h"

#include "COMM/ports/CommRelease.h"
#include "VASKO32/device/VkDeviceMgr.h"

ZEB_IMPLEMENT_SERIAL(DeviceMgr, VkSingleton, CRuntimeClass::kNoSchema)

namespace {

// The live registry, so that Destroy never makes one.
DeviceMgr* g_live = nullptr;

}  // namespace

DeviceMgr::DeviceMgr() { g_live = this; }

DeviceMgr::~DeviceMgr()
{
    // Reset one by one because clear() promises no order of destruction. The communication library
    // is released only after the last manager is gone.
    for (auto& manager : m_managers)
        manager.reset();
    m_managers.clear();
    ReleaseCommAPI();
    if (g_live == this) g_live = nullptr;
}

DeviceMgr* DeviceMgr::Instance()
{
    return static_cast<DeviceMgr*>(VkSingleton::Instance(&DeviceMgr::runtimeClass));
}

void DeviceMgr::Destroy() { delete g_live; }

bool DeviceMgr::AddDeviceMgr(VkDeviceMgr* manager, int& index)
{
    if (!manager) {
        index = 0;
        return false;
    }
    m_managers.emplace_back(manager);
    index = static_cast<int>(m_managers.size()) - 1;
    return true;
}

VkDeviceMgr* DeviceMgr::GetDeviceMgr(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_managers.size()) return nullptr;
    return m_managers[index].get();
}
