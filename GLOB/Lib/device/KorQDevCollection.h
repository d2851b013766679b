#pragma once

#include "PLATFORM/Export.h"
#include "VASKO32/device/VkDeviceMgr.h"

#include <cstdint>
#include <memory>
#include <string>

class KorDevice;
class XCfgManager;

// The program's maker of recorders: every device it creates shares its
// configuration manager; it starts and stops their data transfers. The
// language must be set (InitKorQDevDLL) before it is made, as the help file
// follows it.
class ZEB_EXPORT KorQDevCollection : public VkDeviceMgr {
    ZEB_DECLARE_CLASS(KorQDevCollection)
public:
    KorQDevCollection();
    // The devices go first, while the managers their components and
    // configurations release themselves to still exist.
    ~KorQDevCollection() override;

    uint32_t CreateDevice(uint32_t id) override;
    // "Dateityp KORVEN Q (*.kqd)|*.kqd||" in German.
    std::string GetFileFilter() override;
    // Always 0: the program stops every device itself when it sees a failure
    // in its flags; each failure is logged.
    uint32_t StartDataTransfer(VkDeviceList* devices) override;
    // Stops every device; the code of the last one that failed, else 0.
    uint32_t StopDataTransfer(VkDeviceList* devices) override;

private:
    KorDevice* Device(uint32_t id) const;

    std::unique_ptr<XCfgManager> m_pCfgManager;
};
