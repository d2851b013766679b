#include "Lib/dialogs/AddressCfg.h"

#include "Lib/connection/DeviceAccess.h"

// The connection configurations come with their own library part; until
// they are built in, a device has no configured address to read or keep.
#if __has_include("Lib/conncfg/ConnectionCfg.h")
#include "Lib/conncfg/ConnectionCfg.h"
#define KORQDEV_HAS_CONNECTION_CFG 1
#endif

namespace korqdev {

uint32_t ConfiguredAddress(CKorDeviceAccess& device, uint32_t otherwise)
{
#ifdef KORQDEV_HAS_CONNECTION_CFG
    if (CConnectionCfg* cfg = device.GetConnectionCfg())
        return uint32_t(cfg->GetAddress());
#else
    (void)device;
#endif
    return otherwise;
}

void KeepAddress(CKorDeviceAccess& device, uint32_t address)
{
#ifdef KORQDEV_HAS_CONNECTION_CFG
    if (CConnectionCfg* cfg = device.GetConnectionCfg()) {
        cfg->SetAddress(int(address));
        cfg->ReleaseConnection();
    }
#else
    (void)device;
    (void)address;
#endif
}

}  // namespace korqdev
