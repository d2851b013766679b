#pragma once

#include "PLATFORM/Export.h"

#include <string>
#include <string_view>

// Which device a serial port name "COMn" opens. COMn is /dev/ttyS<n-1>
// unless the key store names another device for it (a USB adapter, say).
namespace comm {

// The key store's key (HKEY_LOCAL_MACHINE) whose value "COMn" names the
// device of port n.
constexpr const char* kSerialPortsKey = "SOFTWARE\\Veltrax\\Zeb\\SerialPorts";

// The n of "COMn" (any case, one trailing ':' dropped, n from 1); 0 for any
// other name.
ZEB_EXPORT unsigned ComNumber(std::string_view name);

// The device port n opens: the mapped one, else /dev/ttyS<n-1>.
ZEB_EXPORT std::string ComDevice(unsigned number);
// The device the key store names for port n; empty when none.
ZEB_EXPORT std::string MappedComDevice(unsigned number);

// Lets port n open the device, or again /dev/ttyS<n-1>; false when the key
// store cannot be written.
ZEB_EXPORT bool MapComPort(unsigned number, const std::string& device);
ZEB_EXPORT bool UnmapComPort(unsigned number);

}  // namespace comm
