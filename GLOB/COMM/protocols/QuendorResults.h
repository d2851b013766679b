#pragma once

#include "COMM/core/CommTypes.h"

// Result codes of the Quendor fault recorders' protocol (component 17).
namespace comm {

constexpr DWORD kQuendorNak = 0x110003;
constexpr DWORD kQuendorBadAnswer = 0x110004;  // check error or unknown answer
constexpr DWORD kQuendorBusy = 0x11000A;       // answer 0x6C
constexpr DWORD kQuendorAnswerX = 0x11000B;    // answer 0x58

}  // namespace comm
