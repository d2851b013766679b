#pragma once

#include "COMM/core/CommTypes.h"
#include "COMM/core/Timing.h"

#include <cstdint>

// The server's times are ticks of the library's clock, which wraps every
// 49.7 days: every comparison is an unsigned difference.
namespace commsrv {

// 0 means "none" in the server's time fields.
inline DWORD StoredTick(DWORD tick) { return tick == 0 ? 0xFFFFFFFF : tick; }
inline DWORD StoredNow() { return StoredTick(comm::Now()); }
// A time that lies ahead by at most 2^31 ticks has come.
inline bool TimeHasCome(DWORD at) { return int32_t(comm::Now() - at) >= 0; }
inline bool MoreThanPassed(DWORD since, DWORD ms) { return comm::Now() - since > ms; }

}  // namespace commsrv
