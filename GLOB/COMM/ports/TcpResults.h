#pragma once

#include "COMM/core/CommTypes.h"

// Result codes of the sockets and the TCP port (component 11).
namespace comm {

constexpr DWORD kSocketLibraryMissing = 0xB0001;  // cannot occur here; kept for callers
constexpr DWORD kSocketNotCreated = 0xB0002;
constexpr DWORD kSocketError = 0xB000A;           // other socket error (logged)
constexpr DWORD kTcpInternalError = 0xB000B;
constexpr DWORD kNetworkDown = 0xB0014;
constexpr DWORD kNoBufferSpace = 0xB0015;         // or too many sockets
constexpr DWORD kNoService = 0xB0016;
constexpr DWORD kServiceUnknown = 0xB0017;
constexpr DWORD kHostUnknown = 0xB0018;
constexpr DWORD kConnectionRefused = 0xB0019;
constexpr DWORD kConnectionTimedOut = 0xB001A;
constexpr DWORD kUnreachable = 0xB001B;

}  // namespace comm
