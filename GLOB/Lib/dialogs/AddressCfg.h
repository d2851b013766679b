#pragma once

#include <cstdint>

class CKorDeviceAccess;

// The device address in the device's connection configuration.
namespace korqdev {

// The configured address; `otherwise` when the device has no configuration.
uint32_t ConfiguredAddress(CKorDeviceAccess& device, uint32_t otherwise);
// The configuration keeps the address and lets its connection go, so the
// next connection is made to the new address.
void KeepAddress(CKorDeviceAccess& device, uint32_t address);

}  // namespace korqdev
