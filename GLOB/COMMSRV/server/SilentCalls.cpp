#include "COMMSRV/server/SilentCalls.h"

#include "COMM/redirector/RedirConnection.h"
#include "COMMSRV/server/RPEntry.h"
#include "COMMSRV/server/RedirPorts.h"
#include "COMMSRV/server/SrvTicks.h"
#include "PLATFORM/sync/Event.h"

#include <algorithm>

namespace commsrv {

namespace {

// A call on the TCP port whose connection the server watches.
bool Watched(const CRPEntry& entry)
{
    return entry.GetKind() == CRPEntry::kSystemPort && entry.Connection() && entry.Connection()->PeerLimited();
}

DWORD Left(DWORD passed, DWORD allowed)
{
    return passed >= allowed ? 0 : allowed - passed;
}

}  // namespace

SilenceWaits& CallSilenceWaits()
{
    static SilenceWaits waits;
    return waits;
}

CRPEntry* FindSilentCall(const CRedirPorts& ports, std::string& why, DWORD& nextMs)
{
    const SilenceWaits& waits = CallSilenceWaits();
    nextMs = INFINITE;
    for (const auto& entry : ports.Entries()) {
        if (!Watched(*entry))
            continue;
        const CRedirConnection::PeerActivity activity = entry->Connection()->GetPeerActivity();
        if (activity.insidePacket) {
            const DWORD left = Left(activity.quietMs, waits.insidePacketMs);
            if (left == 0) {
                why = "a packet begun, no byte for " + std::to_string(activity.quietMs) + " ms";
                return entry.get();
            }
            nextMs = std::min(nextMs, left);
        }
        if (!activity.packetDone) {
            const DWORD left = Left(comm::Elapsed(entry->ConnectTime()), waits.firstPacketMs);
            if (left == 0) {
                why = "no whole packet within " + std::to_string(DWORD(waits.firstPacketMs)) + " ms";
                return entry.get();
            }
            nextMs = std::min(nextMs, left);
        }
    }
    return nullptr;
}

CRPEntry* LongestSilentCall(const CRedirPorts& ports)
{
    CRPEntry* longest = nullptr;
    DWORD longestQuiet = 0;
    for (const auto& entry : ports.Entries()) {
        if (!Watched(*entry))
            continue;
        const CRedirConnection::PeerActivity activity = entry->Connection()->GetPeerActivity();
        if (activity.packetDone || (longest && activity.quietMs <= longestQuiet))
            continue;
        longest = entry.get();
        longestQuiet = activity.quietMs;
    }
    return longest;
}

}  // namespace commsrv
