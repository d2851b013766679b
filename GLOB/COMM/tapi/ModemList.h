#pragma once

#include "COMM/core/CommTypes.h"
#include "PLATFORM/Export.h"

#include <string>
#include <vector>

namespace comm {

// One modem of the key store's list: "SOFTWARE\Veltrax\Zeb\Modems\<i>" in
// HKEY_LOCAL_MACHINE, i being the device index.
struct ModemEntry {
    bool usable = false;       // a device is given
    bool nameMissing = true;
    DWORD error = 0;           // why the entry is not usable
    std::string lineName;
    std::string device;        // a tty path, or "COMn"
    DWORD baud = 115200;
    std::string initString = "ATE0V1Q0";
    std::string dialPrefix = "ATD";
    int isdn = -1;             // -1: not given
};

// The list ends at the first index where neither Name nor Device can be read.
std::vector<ModemEntry> ReadModemList();

// The key of modem i.
ZEB_EXPORT std::string ModemKey(DWORD index);

}  // namespace comm
