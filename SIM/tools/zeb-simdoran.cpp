// The simulated data concentrator as a program: serves a pseudo-terminal with
// CRC framing and ACKs (printing the slave's path), or a TCP port with the
// reliable framing (printing its number).
#include "PLATFORM/system/StopSignals.h"
#include "SIM/doran/DoranPeer.h"
#include "SIM/peer/PeerProgram.h"

namespace {

const char* const kUsage =
    "usage: zeb-simdoran (--pty | --tcp) [--reply-size N] [--segment N] [--lose N]\n"
    "  [--reorder] [--duplicate] [--alive N] [--cancel] [--ignore-cancel]\n"
    "  --reply-size 0..16777216, --segment 1..32000; --lose N takes no notice of the first\n"
    "  N data PDUs (no ACK), --cancel answers with a cancel PDU instead of the reply\n";

}  // namespace

int main(int argc, char** argv)
{
    plat::StopSignals stop;  // before any thread starts
    sim::DoranPeerConfig config;
    sim::DoranPeerFaults faults;
    sim::Transport transport = sim::Transport::None;
    sim::ProgramArgs args("zeb-simdoran", kUsage, argc, argv);
    while (args.Next()) {
        if (sim::TakeTransport(args, transport)) continue;
        else if (args.Is("--reply-size")) config.replySize = size_t(args.Number(0, 1 << 24));
        else if (args.Is("--segment")) config.segmentSize = size_t(args.Number(1, 32000));
        else if (args.Is("--lose")) faults.loseDataPdus = int(args.Number(0, 1'000'000));
        else if (args.Is("--reorder")) faults.reorderReply = true;
        else if (args.Is("--duplicate")) faults.duplicateReply = true;
        else if (args.Is("--alive")) faults.alivePdus = int(args.Number(0, 1000));
        else if (args.Is("--cancel")) faults.cancelInsteadOfReply = true;
        else if (args.Is("--ignore-cancel")) faults.ignoreCancel = true;
        else args.Unknown();
    }
    sim::RequireTransport(args, transport);
    config.reliable = transport == sim::Transport::Tcp;

    sim::DoranPeer peer(config, faults);
    return sim::RunPeer(stop, transport, [&] { return peer.Handler(); });
}
