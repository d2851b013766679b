#pragma once

#include "COMM/core/CommTypes.h"

// Result codes of the VDEW link layer (component 19).
namespace comm {

constexpr DWORD kVdEWNoStart = 0x130001;
constexpr DWORD kVdEWChecksumError = 0x130002;
constexpr DWORD kVdEWMalformedFrame = 0x130003;
constexpr DWORD kVdEWBusy = 0x130004;           // secondary busy or link not working
constexpr DWORD kVdEWNotFunctioning = 0x130005; // function code 14
constexpr DWORD kVdEWNotImplemented = 0x130006; // function code 15

}  // namespace comm
