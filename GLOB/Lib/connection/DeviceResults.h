#pragma once

#include <cstdint>

// The device library's own result codes (error component 4).
namespace korqdev {

constexpr uint32_t kUnexpectedLength = 0x40006;  // answer of unexpected length
constexpr uint32_t kWrongAnswer = 0x40007;       // wrong command, type or length field
constexpr uint32_t kOtherAddress = 0x40008;      // answer from another device address
constexpr uint32_t kNotSupported = 0x4000A;      // not carried by this kind of connection
constexpr uint32_t kPartialRecord = 0x4000C;     // measured-value block not whole records
constexpr uint32_t kJobRunning = 0x4000D;        // background job already running
constexpr uint32_t kJobDidNotEnd = 0x4000E;      // background job did not end in time
constexpr uint32_t kUnexpectedEnd = 0x4000F;     // unexpected end answer
constexpr uint32_t kNoParameters = 0x40012;      // parameter text empty or without a key
// Error bits a recorder on Profibus reports in its answer.
constexpr uint32_t kDeviceError04 = 0x40003;
constexpr uint32_t kDeviceError08 = 0x40009;
constexpr uint32_t kDeviceError10 = 0x40005;
constexpr uint32_t kDeviceError20 = 0x40007;
// A Profibus slave whose output area leaves no room for a payload.
constexpr uint32_t kNoPayloadRoom = 0x20010;

}  // namespace korqdev
