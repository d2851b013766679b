/*
 * Keeps devices in a vector and walks it by index, one position per list, so entries added during
 * a walk are still reached.
 */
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
    // Collected first: `out` may be this list.
    std::vector<std::shared_ptr<VkDeviceInfo>> typed;
    for (const auto& entry : m_entries)
        if (entry->m_type == type)
            typed.push_back(entry);
    // The walk position of `out` stays; called on itself, the list then holds the matching entries
    // twice.
    out->m_entries.insert(out->m_entries.end(), typed.begin(), typed.end());
}
