#pragma once

#include "COMM/core/CommTypes.h"

// Result codes of the redirector (component 14), and the general code only it
// gives.
namespace comm {

constexpr DWORD kRedirMalformed = 0xE0001;          // malformed server reply, marshalled data missing
constexpr DWORD kRedirServerNotRegistered = 0xE0002;
constexpr DWORD kRedirServerNotStarted = 0xE0003;   // start failed or the server did not appear
constexpr DWORD kRedirTransferStarted = 0xE0064;
constexpr DWORD kRedirDuplicateShare = 0xE0065;
constexpr DWORD kRedirDeviceNotShared = 0xE0066;
constexpr DWORD kRedirAppNotShared = 0xE0067;
constexpr DWORD kRedirFrameNotDelivered = 0xE0068;
constexpr DWORD kRedirTransferEnded = 0xE0069;      // ended without a line break while sending
constexpr DWORD kRedirBadVersion = 0xE006B;
constexpr DWORD kRedirUnknownCommand = 0xE00C8;
constexpr DWORD kRedirWaitOwnedElsewhere = 0xE00CA;

constexpr DWORD kRequestTimedOut = 0x10022;

// Carried files.
constexpr DWORD kFileOpenFailed = 266;
constexpr DWORD kFileMapFailed = 260;
constexpr DWORD kTempFileNotCreated = 261;
constexpr DWORD kTempFileNotWritten = 262;

}  // namespace comm
