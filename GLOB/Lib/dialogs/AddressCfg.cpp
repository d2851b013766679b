/*
 * Reads and changes the device address through the device's connection configuration; a device
 * without one yields the caller's fallback, and a change to it is silently dropped.
 */
#include "Lib/dialogs/AddressCfg.h"

#include "Lib/conncfg/ConnectionCfg.h"
#include "Lib/connection/DeviceAccess.h"

namespace korqdev {

uint32_t ConfiguredAddress(CKorDeviceAccess& device, uint32_t otherwise)
{
    if (CConnectionCfg* cfg = device.GetConnectionCfg())
        return uint32_t(cfg->GetAddress());
    return otherwise;
}

void KeepAddress(CKorDeviceAccess& device, uint32_t address)
{
    if (CConnectionCfg* cfg = device.GetConnectionCfg()) {
        cfg->SetAddress(int(address));
        cfg->ReleaseConnection();
    }
}

}  // namespace korqdev
