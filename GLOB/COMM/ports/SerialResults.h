#pragma once

#include "COMM/core/CommTypes.h"

// Result codes of the serial ports (component 3) and the codes they share
// with the rest of the library.
namespace comm {

constexpr DWORD kSerialLineError = 0x30001;       // overrun, parity, frame, break while not open
constexpr DWORD kSerialSettingsRefused = 0x30002;
constexpr DWORD kSerialInvalidBaudrate = 0x30003;
constexpr DWORD kSerialInvalidDataBits = 0x30004;
constexpr DWORD kSerialInvalidStopBits = 0x30005;
constexpr DWORD kSerialInvalidParity = 0x30006;
constexpr DWORD kSerialInvalidHandshake = 0x30007;
constexpr DWORD kSerialPortNotFound = 0x30008;
constexpr DWORD kSerialPortInUse = 0x30009;       // or access denied
constexpr DWORD kSerialIoFailure = 0x3000A;
constexpr DWORD kSerialCallNotSent = 0x3000B;
constexpr DWORD kSerialCallRefused = 0x3000C;     // refused or not answered in time
constexpr DWORD kSystemErrorOnOpen = 0x10010;

}  // namespace comm
