/*
 * Registers devices in a map sorted by id and walks it by remembering the id given last. First and
 * next both end in Give, which notes that id, so a manager has one walk at a time: starting a
 * second moves the first.
 */
#include "VASKO32/device/VkDeviceMgr.h"

#include "VASKO32/device/VkDevice.h"

ZEB_IMPLEMENT_DYNAMIC(VkDeviceMgr, CObject)

uint32_t VkDeviceMgr::AddDevice(VkDevice* device, uint32_t id)
{
    if (id == 0 || m_devices.count(id))
        id = GetUniqueID();
    m_devices[id] = device;
    return id;
}

uint32_t VkDeviceMgr::GetUniqueID() const
{
    // The largest key is last in the map: ids 2 and 7 give 8, and gaps are not filled.
    return m_devices.empty() ? 1 : m_devices.rbegin()->first + 1;
}

VkDevice* VkDeviceMgr::GetDevice(uint32_t id) const
{
    const auto it = m_devices.find(id);
    return it != m_devices.end() ? it->second : nullptr;
}

void VkDeviceMgr::DestroyDevice(uint32_t id)
{
    const auto it = m_devices.find(id);
    if (it == m_devices.end())
        return;
    delete it->second;
    m_devices.erase(it);
}

void VkDeviceMgr::GetFirstDevice(VkDevice*& device, uint32_t& id)
{
    Give(m_devices.begin(), device, id);
}

void VkDeviceMgr::GetNextDevice(VkDevice*& device, uint32_t& id)
{
    // Resumes after the id given last, so destroying devices meanwhile is safe.
    if (m_lastGiven)
        Give(m_devices.upper_bound(*m_lastGiven), device, id);
    else
        Give(m_devices.end(), device, id);
}

void VkDeviceMgr::Give(std::map<uint32_t, VkDevice*>::const_iterator it, VkDevice*& device,
                       uint32_t& id)
{
    if (it == m_devices.end()) {
        // From here GetNextDevice keeps giving null until GetFirstDevice starts over.
        m_lastGiven.reset();
        device = nullptr;
        id = 0;
        return;
    }
    m_lastGiven = it->first;
    device = it->second;
    id = it->first;
}
