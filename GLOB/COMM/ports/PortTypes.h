#pragma once

#include "COMM/core/CommTypes.h"

// Port states.
enum PortState : int {
    PortNotInitialized = 0,
    PortClosed = 1,
    PortOpening = 2,
    PortWaitingForCall = 3,
    PortOpen = 4,
    PortClosing = 5,
    ClosedByLineBreak = 6,
};

namespace comm {

// Bits of a port's trigger word (TriggerPortEv).
constexpr DWORD kTriggerTerminate = 0x1;      // end the port thread
constexpr DWORD kTriggerOpenPhase = 0x2;      // an open phase was started (wake only)
constexpr DWORD kTriggerCloseRequest = 0x4;   // close requested (TCP)
constexpr DWORD kTriggerCancelOpen = 0x8;     // cancel the pending open job
constexpr DWORD kTriggerInitOptAutoMode = 0x20;

// Bits of a port's property flags (GetPropertyFlags).
constexpr DWORD kPropWholeReplies = 0x1;      // each read returns a whole telegram
constexpr DWORD kPropTcp = 0x2;
constexpr DWORD kPropAsciiConversion = 0x4;   // ASCIIConversionNeeded
constexpr DWORD kPropEchoRemoval = 0x8;       // OutputCopiedToInput
constexpr DWORD kPropOptAutoModeRunning = 0x20;

// Results of WaitForPortEv: the objects in the order port event, overlapped
// record's event; data on the line is reported as the port event with
// *dataReady set, as a receive event would have set the port event.
constexpr DWORD kWaitPortEvent = 0;
constexpr DWORD kWaitOverlapped = 1;
constexpr DWORD kWaitTimeout = 258;
constexpr DWORD kWaitTerminate = 0xFFFFFFFF;

}  // namespace comm
