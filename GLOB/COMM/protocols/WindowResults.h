#pragma once

#include "COMM/core/CommTypes.h"

// Result codes of the window protocols' jobs (component 18).
namespace comm {

// A PDU without retries left, or a reply still incomplete at the deadline.
constexpr DWORD kPduRetriesExhausted = 0x120064;

}  // namespace comm
