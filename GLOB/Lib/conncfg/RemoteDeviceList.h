#pragma once

#include "PLATFORM/Export.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The device list of a remote main program: request 511 and its reply.
namespace korqdev {

inline constexpr uint16_t kGetDevicesRequest = 511;
inline constexpr uint16_t kGetDevicesReply = 610;
inline constexpr size_t kDevicesReplyHeadSize = 12;
inline constexpr size_t kDeviceRecordSize = 54;  // u32 id, char[32] name, char[16] voltage, u16 frequency
inline constexpr size_t kDeviceNameSize = 32;

struct RemoteDevice {
    uint32_t id = 0;
    std::string name;
};

// The 8-byte request head of 511 with no body.
ZEB_EXPORT std::vector<uint8_t> DeviceListRequest();

// The entries of a reply: empty for another reply code, a reply shorter than
// its head, a length field that is not the bytes after the head, or a body
// that is not whole entries. A name ends at its first zero or after 32 bytes.
ZEB_EXPORT std::vector<RemoteDevice> ParseDeviceList(const uint8_t* reply, size_t size);

}  // namespace korqdev
