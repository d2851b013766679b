/*
 * Builds the device list request and turns the reply into numbers and names, reading numbers low
 * byte first and checking the lengths before any record is touched.
 */
#include "Lib/conncfg/RemoteDeviceList.h"

#include <algorithm>

namespace korqdev {
namespace {

uint32_t ReadLE(const uint8_t* bytes, size_t count)
{
    // Goes from the last byte to the first: FF 01 gives 0x01FF, which is 511.
    uint32_t value = 0;
    for (size_t i = count; i-- > 0;)
        value = value << 8 | bytes[i];
    return value;
}

}  // namespace

std::vector<uint8_t> DeviceListRequest()
{
    return {uint8_t(kGetDevicesRequest & 0xFF), uint8_t(kGetDevicesRequest >> 8), 0, 0, 0, 0, 0, 0};
}

std::vector<RemoteDevice> ParseDeviceList(const uint8_t* reply, size_t size)
{
    std::vector<RemoteDevice> devices;
    if (!reply || size < kDevicesReplyHeadSize || ReadLE(reply, 2) != kGetDevicesReply)
        return devices;
    // A reply of 120 bytes has a body of 108, two records; one of 12 bytes is valid and holds
    // none.
    const size_t body = size - kDevicesReplyHeadSize;
    if (ReadLE(reply + 4, 4) != body || body % kDeviceRecordSize != 0)
        return devices;
    for (size_t offset = kDevicesReplyHeadSize; offset < size; offset += kDeviceRecordSize) {
        const uint8_t* record = reply + offset;
        const char* name = reinterpret_cast<const char*>(record + 4);
        const size_t length = std::find(name, name + kDeviceNameSize, '\0') - name;
        devices.push_back({ReadLE(record, 4), std::string(name, length)});
    }
    return devices;
}

}  // namespace korqdev
