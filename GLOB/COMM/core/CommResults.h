#pragma once

#include "COMM/core/CommTypes.h"

// Result codes of the communication library: general component 1 (0x1xxxx),
// status words of component 10 (0xAxxxx) and the plain codes.
namespace comm {

constexpr DWORD kOk = 0;
constexpr DWORD kInvalidArgument = 2;
constexpr DWORD kWrongState = 3;              // wrong state or not initialised
constexpr DWORD kNotDone = 4;                 // a record's result before its job ends
constexpr DWORD kOutOfMemory = 257;
constexpr DWORD kUnknownProtocol = 259;

constexpr DWORD kPortNotInitialized = 0x10001;
constexpr DWORD kPortNotOpen = 0x10002;
constexpr DWORD kUnknownPortClass = 0x10003;
constexpr DWORD kInternalError = 0x10006;
constexpr DWORD kWriteFailed = 0x10007;       // blocking write, send time-out, empty writes
constexpr DWORD kReplyTimeout = 0x10008;
constexpr DWORD kDeviceBusy = 0x1000A;
constexpr DWORD kJobPending = 0x1000D;        // an open or close job already runs
constexpr DWORD kPortNotClosed = 0x1000F;
constexpr DWORD kBufferTooSmall = 0x10011;
constexpr DWORD kInvalidTelegram = 0x10012;
constexpr DWORD kChecksumError = 0x10013;
constexpr DWORD kCannotCancel = 0x10014;
constexpr DWORD kConnectionLocked = 0x10015;
constexpr DWORD kLineBroken = 0x10016;  // connection lost, break on an open line
constexpr DWORD kThreadNotCreated = 0x10017;
constexpr DWORD kJobCancelled = 0x10018;
constexpr DWORD kNotRunningJob = 0x10019;
constexpr DWORD kOverlappedSendFailed = 0x1001B;
constexpr DWORD kConnectionNotCreated = 0x1001C;
constexpr DWORD kOverlappedFailed = 0x1001D;
constexpr DWORD kPortAlreadyInitialized = 0x1001E;
constexpr DWORD kIoAborted = 0x1001F;
constexpr DWORD kPortDestroyed = 0x10020;
constexpr DWORD kJobsQueued = 0x10021;
constexpr DWORD kAutoModeRunning = 0x10023;

constexpr DWORD kStatusNone = 0xA0000;
constexpr DWORD kStatusBusy = 0xA0001;        // job queued or running
constexpr DWORD kIoPending = 0xA0002;
// Job progress words of the ports, turned into 0xA0000 | word for the caller.
constexpr DWORD kProgressWaitingForCall = 100;
constexpr DWORD kProgressConnecting = 120;
constexpr DWORD kProgressClosing = 140;

}  // namespace comm
