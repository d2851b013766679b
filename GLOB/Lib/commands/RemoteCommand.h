#pragma once

#include "Lib/connection/DeviceAccess.h"
#include "Lib/connection/DeviceResults.h"
#include "PLATFORM/Export.h"

#include <cstdint>
#include <string>

class CGlbMem;

// The requests a redirector device sends to the main program of another PC,
// and the reply of a remote device command. Integers are little-endian.
namespace korqdev {

inline constexpr uint16_t kReqStartDevTransmission = 515;
inline constexpr uint16_t kReqStopDevTransmission = 516;
inline constexpr uint16_t kReqExecDevCmd = 551;
inline constexpr uint32_t kReplyHeadSize = 12;    // stripped before the payload is read
inline constexpr uint32_t kCommandHeadSize = 12;  // {device id, result, text size} of the payload
inline constexpr uint32_t kNoReplyData = kUnexpectedLength;  // the remote side sent no usable data
inline constexpr int16_t kTransferOnly = 0;  // mode of 515: start the transfer, no measurement

// Request 551: head, {device id, command, text size}, the text bytes (none
// without a text). False when the buffer cannot grow.
ZEB_EXPORT bool MakeExecDevCmdRequest(uint32_t deviceId, CommCmdTp command, const CGlbMem* text,
                                      CGlbMem& request);
// Request 515 with its mode, or 516 with the head alone.
ZEB_EXPORT bool MakeTransmissionRequest(bool start, CGlbMem& request);

struct RemoteCommandReply {
    uint32_t deviceId = 0;
    uint32_t result = 0;
    std::string text;  // the request's text and what the remote command appended
};

// The payload of a reply to request 551. 0, or 0x40006 when it is shorter
// than its head or its text size passes the bytes that came.
ZEB_EXPORT uint32_t ReadExecDevCmdReply(const CGlbMem& payload, RemoteCommandReply& reply);

// The result of a remote command from the request's result and the reply's
// payload: 0x40006 for a payload that does not read, else the remote result
// when it is not 0, else the request's.
ZEB_EXPORT uint32_t RemoteCommandResult(uint32_t requestResult, const CGlbMem& payload,
                                        RemoteCommandReply& reply);

}  // namespace korqdev
