#pragma once

#include "COMM/core/CommTypes.h"

#include <atomic>
#include <string>

namespace commsrv {

class CRPEntry;
class CRedirPorts;

// Calls on the TCP port that hold a connection without using it: a packet
// begun and left, or no whole packet at all. A call that has sent a whole
// packet is closed for silence only when descriptors run short (else the
// idle housekeeping sees to those). Long waits, in one place so that tests
// can lower them.
struct SilenceWaits {
    std::atomic<DWORD> insidePacketMs{60000};  // no byte since a packet began
    // No whole packet since the call came: longer than the 120 s in which
    // the main program's proxy reports itself alive.
    std::atomic<DWORD> firstPacketMs{150000};
};

SilenceWaits& CallSilenceWaits();

// The first call that broke a rule, with why; null when none did. nextMs:
// when the next may, at the latest (INFINITE: no call can).
CRPEntry* FindSilentCall(const CRedirPorts& ports, std::string& why, DWORD& nextMs);
// The call to close when descriptors run short, or null: of the calls on the
// TCP port, one that sent no more than one packet, else any; of those the
// one idle longest. Never one the server owes a reply, nor one through which
// others reach an application or a port.
CRPEntry* CallToMakeRoom(const CRedirPorts& ports);

}  // namespace commsrv
