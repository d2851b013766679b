// A remote main program's reply to the device list request: whatever it
// holds, the entries are whole records with names of at most 32 bytes.

#include "Lib/conncfg/RemoteDeviceList.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto devices = korqdev::ParseDeviceList(data, size);
    if (devices.size() * korqdev::kDeviceRecordSize + korqdev::kDevicesReplyHeadSize > size && !devices.empty())
        __builtin_trap();
    for (const korqdev::RemoteDevice& device : devices)
        if (device.name.size() > korqdev::kDeviceNameSize)
            __builtin_trap();
    return 0;
}
