#include "COMMSRV/server/SilentCalls.h"

#include "COMM/redirector/RedirConnTable.h"
#include "COMM/redirector/RedirConnection.h"
#include "COMMSRV/server/RPEntry.h"
#include "COMMSRV/server/RedirPorts.h"
#include "COMMSRV/server/SrvTicks.h"
#include "PLATFORM/sync/Event.h"

#include <algorithm>
#include <utility>
#include <vector>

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

CRPEntry* CallToMakeRoom(const CRedirPorts& ports)
{
    // Connections that others rely on: they shared an application or a
    // device, asked for a port, or serve the 16-bit client.
    std::vector<const CConnection*> relied;
    for (const RedirEntryTp& shared : CRedirConnection::RedirConnsGlb().Entries())
        relied.push_back(shared.conn);
    for (const auto& entry : ports.Entries()) {
        if (entry->Owner())
            relied.push_back(entry->Owner());
        if (entry->Marked())
            relied.push_back(entry->Connection());
    }
    // A call that asked once at most goes before one that came back: a
    // flood's calls ask once, a client that keeps its call asks again and again.
    CRPEntry* chosen = nullptr;
    std::pair<bool, DWORD> chosenRank{true, 0};  // {came back, ~quiet}: the least goes
    for (const auto& entry : ports.Entries()) {
        if (!Watched(*entry) || std::find(relied.begin(), relied.end(), entry->Connection()) != relied.end())
            continue;
        const CRedirConnection::PeerActivity activity = entry->Connection()->GetPeerActivity();
        const std::pair<bool, DWORD> rank{activity.cameBack, ~activity.quietMs};
        if ((chosen && rank >= chosenRank) || entry->OwesPeer())
            continue;
        chosen = entry.get();
        chosenRank = rank;
    }
    return chosen;
}

}  // namespace commsrv
