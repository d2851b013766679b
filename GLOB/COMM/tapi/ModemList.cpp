/*
 * Builds the modem list from numbered keys of the key store, counting up from index 0. A key's
 * number equals its entry's position in the list, so the position serves as the device index. A
 * setting that cannot be read leaves the default of ModemEntry in place.
 */
#include "COMM/tapi/ModemList.h"

#include "COMM/tapi/TAPIResults.h"
#include "PLATFORM/profile/KeyStore.h"

#include <cstdlib>

namespace comm {

std::string ModemKey(DWORD index) { return "SOFTWARE\\Veltrax\\Zeb\\Modems\\" + std::to_string(index); }

std::vector<ModemEntry> ReadModemList()
{
    std::vector<ModemEntry> list;
    for (DWORD i = 0;; ++i) {
        const std::string key = ModemKey(i);
        ModemEntry entry;
        const bool named = plat::RegReadString(HKEY_LOCAL_MACHINE, key, "Name", entry.lineName);
        const bool device = plat::RegReadString(HKEY_LOCAL_MACHINE, key, "Device", entry.device);
        if (!named && !device)
            return list;
        entry.nameMissing = !named;
        entry.usable = device && !entry.device.empty();
        // The missing device is tested first. An entry with a device but no name stays usable and
        // still carries kTapiNoDevice.
        entry.error = !entry.usable ? kTapiDeviceUnusable : entry.nameMissing ? kTapiNoDevice : 0;
        int32_t value = 0;
        // Zero or a negative rate is ignored and 115200 stays.
        if (plat::RegReadInt(HKEY_LOCAL_MACHINE, key, "Baudrate", value) && value > 0)
            entry.baud = DWORD(value);
        std::string text;
        if (plat::RegReadString(HKEY_LOCAL_MACHINE, key, "InitString", text))
            entry.initString = text;
        if (plat::RegReadString(HKEY_LOCAL_MACHINE, key, "DialPrefix", text))
            entry.dialPrefix = text;
        if (plat::RegReadInt(HKEY_LOCAL_MACHINE, key, "ISDN", value))
            entry.isdn = value != 0 ? 1 : 0;
        list.push_back(std::move(entry));
    }
}

}  // namespace comm
