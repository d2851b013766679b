#include "VASKO32/device/VkDeviceList.h"

void VkDeviceList::Add(VkDeviceInfo* info)
{
    m_entries.emplace_back(info);
}

VkDeviceInfo* VkDeviceList::GetFirst()
{
    m_next = 0;
    return GetNext();
}

VkDeviceInfo* VkDeviceList::GetNext()
{
    if (m_next >= m_entries.size())
        return nullptr;
    return m_entries[m_next++].get();
}

void VkDeviceList::GetTypedSubList(uint32_t type, VkDeviceList* out) const
{
    for (const auto& entry : m_entries)
        if (entry->m_type == type)
            out->m_entries.push_back(entry);
}
