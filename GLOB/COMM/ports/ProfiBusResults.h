#pragma once

#include "COMM/core/CommTypes.h"

// Result codes of the Profibus DP and DPV1 ports (component 2) and the
// general codes only they give.
namespace comm {

constexpr DWORD kDPLibraryMissing = 0x20100;     // libDPLib.so or one of its entries
constexpr DWORD kDPBoardInUse = 0x20101;
constexpr DWORD kDPBadBoard = 0x20102;           // also: activating a board by number failed
constexpr DWORD kDPBadSlave = 0x20103;           // bad address, no output area, bad list
constexpr DWORD kDPTooMuchData = 0x20104;
constexpr DWORD kDPSlaveNotReady = 0x20105;      // not in data exchange
constexpr DWORD kDPBoardGone = 0x2000C;          // DP result 139: ends an optimised pass
constexpr DWORD kDPC2LibraryMissing = 0x20200;   // libDPC2Lib.so or one of its entries
constexpr DWORD kDPC2UnsupportedClass = 0x20201;
constexpr DWORD kDPC2ActivateNameFailed = 0x20202;
constexpr DWORD kDPC2UnsupportedError = 0x20078;
constexpr DWORD kDPInvalidReply = 0x10009;       // a reply shorter than its header

// DP results the ports look at.
constexpr WORD kDPResultBoardGone = 139;
constexpr WORD kDPResultBadSlave = 143;

}  // namespace comm
