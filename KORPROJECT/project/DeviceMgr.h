#pragma once

#include "VASKO32/singleton/VkSingleton.h"

#include <memory>
#include <vector>

class VkDeviceMgr;

// The program-wide registry of device managers; the device library's
// manager is index 0. It owns them.
class DeviceMgr : public VkSingleton {
    ZEB_DECLARE_CLASS(DeviceMgr)
public:
    // Deletes the managers in index order, then releases the communication
    // library.
    ~DeviceMgr() override;

    static DeviceMgr* Instance();
    // The explicit end the application calls at exit, so that the
    // communication threads end before the process does. Nothing when the
    // registry was never made.
    static void Destroy();

    // Null manager: index 0 and false. Else appended (and owned); index is its index.
    bool AddDeviceMgr(VkDeviceMgr* manager, int& index);
    // Null for an index that is not registered.
    VkDeviceMgr* GetDeviceMgr(int index) const;

protected:
    DeviceMgr();

private:
    std::vector<std::unique_ptr<VkDeviceMgr>> m_managers;
};
