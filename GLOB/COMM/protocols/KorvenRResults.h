#pragma once

#include "COMM/core/CommTypes.h"

// Result codes of the KorvenR recorders (component 13).
namespace comm {

constexpr DWORD kKorvenRFaultBase = 0xD0000;     // + the fault code 1 to 998
constexpr DWORD kKorvenRFaultOther = 0xD03E9;    // a fault code above 998
constexpr DWORD kKorvenRIncomplete = 0xD044D;    // reply incomplete at the deadline
constexpr DWORD kKorvenRAborted = 0xD044E;       // the device aborted

}  // namespace comm
