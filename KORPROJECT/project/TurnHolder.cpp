/*
 * Finds which project device keeps another from its turn, by comparing running exchanges and
 * shared lines.
 */
#include "KORPROJECT/project/TurnHolder.h"

#include "KORPROJECT/project/NvDevice.h"
#include "KORPROJECT/project/NvRoot.h"
#include "Lib/connection/DeviceTurn.h"
#include "Lib/device/KorDevice.h"

std::string TurnHolderName(NvDevice& device)
{
    KorDevice* mine = device.GetDevice();
    NvComponent* root = device.GetRoot();
    if (!mine || !root)
        return {};
    const std::shared_ptr<DeviceTurn> line = mine->Turn().Line();
    for (NvDevice* other : CollectDevices(*root)) {
        KorDevice* candidate = other->GetDevice();
        if (!candidate || !candidate->ExchangeRunning())
            continue;
        // Without the null check, two devices that both have no line would compare equal and an
        // unrelated one be named.
        if (candidate == mine || (line && candidate->Turn().Line() == line))
            return other->GetName();
    }
    return {};
}
