#pragma once

#include "PLATFORM/Export.h"
#include "PLATFORM/archive/Object.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// One device of a set: its type and its id within its manager.
struct ZEB_EXPORT VkDeviceInfo {
    uint32_t m_type = 0;
    uint32_t m_id = 0;

    uint32_t GetID() const { return m_id; }
    uint32_t GetType() const { return m_type; }
};

// A set of devices handed from the program to a device manager, in the order
// added. Lists share their entries: a sub-list holds the same entries as the
// list it came from, and an entry goes with the last list that holds it.
class ZEB_EXPORT VkDeviceList : public CObject {
public:
    VkDeviceList() = default;
    VkDeviceList(const VkDeviceList&) = delete;
    VkDeviceList& operator=(const VkDeviceList&) = delete;

    // Takes ownership.
    void Add(VkDeviceInfo* info);
    bool IsEmpty() const { return m_entries.empty(); }
    int GetCount() const { return static_cast<int>(m_entries.size()); }
    // Null when empty / at the end.
    VkDeviceInfo* GetFirst();
    VkDeviceInfo* GetNext();
    // Appends to `out` (which may be this list) every entry of that type, in order.
    void GetTypedSubList(uint32_t type, VkDeviceList* out) const;

private:
    std::vector<std::shared_ptr<VkDeviceInfo>> m_entries;
    size_t m_next = 0;  // of GetNext
};
