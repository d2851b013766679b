#pragma once

#include "PLATFORM/Export.h"
#include "PLATFORM/archive/Object.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

class VkDevice;
class VkDeviceList;

// Keeps the devices of one device family by id; the family's manager makes
// them, owns them (it deletes them before this part goes) and runs their
// data transfers. Devices iterate in ascending id order.
class ZEB_EXPORT VkDeviceMgr : public CObject {
    ZEB_DECLARE_CLASS(VkDeviceMgr)
public:
    VkDeviceMgr() = default;
    VkDeviceMgr(const VkDeviceMgr&) = delete;
    VkDeviceMgr& operator=(const VkDeviceMgr&) = delete;

    // Makes a device, registers it with AddDevice and returns its id.
    virtual uint32_t CreateDevice(uint32_t id) = 0;
    virtual std::string GetFileFilter() = 0;
    // Result codes.
    virtual uint32_t StartDataTransfer(VkDeviceList* devices) = 0;
    virtual uint32_t StopDataTransfer(VkDeviceList* devices) = 0;

    bool IsEmpty() const { return m_devices.empty(); }
    int GetCount() const { return static_cast<int>(m_devices.size()); }
    VkDevice* GetDevice(uint32_t id) const;
    // Deletes the device of that id, if there is one.
    void DestroyDevice(uint32_t id);
    // Null and 0 when there is none (more).
    void GetFirstDevice(VkDevice*& device, uint32_t& id);
    void GetNextDevice(VkDevice*& device, uint32_t& id);

protected:
    // Registers the device under id; an id of 0 or one taken already becomes
    // the largest id plus 1. Returns the id used.
    virtual uint32_t AddDevice(VkDevice* device, uint32_t id);

private:
    uint32_t GetUniqueID() const;
    void Give(std::map<uint32_t, VkDevice*>::const_iterator it, VkDevice*& device, uint32_t& id);

    std::map<uint32_t, VkDevice*> m_devices;
    // The id given last by the iteration; empty before it starts and after its end.
    std::optional<uint32_t> m_lastGiven;
};
