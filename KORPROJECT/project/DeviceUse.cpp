/*
 * Collects the devices of a subtree and asks each whether it is in use, afresh on every call; a
 * subtree without devices counts as free. The second function adds the message box for the user.
 */
#include "KORPROJECT/project/DeviceUse.h"

#include "KORPROJECT/project/NvDevice.h"
#include "KORPROJECT/project/ProjectResults.h"
#include "PLATFORM/dialogs/MessageBox.h"
#include "WVS/errors/ErrText.h"

#include <algorithm>

bool DeviceInUse(NvComponent& subtree)
{
    const std::vector<NvDevice*> devices = CollectDevices(subtree);
    return std::any_of(devices.begin(), devices.end(), [](const NvDevice* device) { return device->InUse(); });
}

bool RefusedWhileInUse(NvComponent& subtree)
{
    if (!DeviceInUse(subtree)) return false;
    // The text a refused remote caller gets for the same cause.
    AfxMessageBox(zebutil::GetErrText(nvproject::kDeviceExchangeRuns, zebutil::LangDefault), MB_ICONEXCLAMATION);
    return true;
}
