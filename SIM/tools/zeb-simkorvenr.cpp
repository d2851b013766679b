// The simulated KorvenR recorder as a program: serves a pseudo-terminal
// (plain or coded frames, with ACKs; printing the slave's path) or a TCP port
// with the reliable framing (printing its number).
#include "PLATFORM/system/StopSignals.h"
#include "SIM/korvenr/KorvenRPeer.h"
#include "SIM/peer/PeerProgram.h"

namespace {

const char* const kUsage =
    "usage: zeb-simkorvenr (--pty | --tcp) [--reply-size N] [--reply-name NAME] [--lose N]\n"
    "  [--fault CODE] [--abort] [--reorder]\n"
    "  --reply-size 0..16777216; --reply-name makes the caller store the reply in a file;\n"
    "  --lose N takes no notice of the first N data PDUs; --fault 0..65535 and --abort\n"
    "  answer with a fault or an abort PDU instead of the reply\n";

}  // namespace

int main(int argc, char** argv)
{
    plat::StopSignals stop;  // before any thread starts
    sim::KorvenRPeerConfig config;
    sim::KorvenRPeerFaults faults;
    sim::Transport transport = sim::Transport::None;
    sim::ProgramArgs args("zeb-simkorvenr", kUsage, argc, argv);
    while (args.Next()) {
        if (sim::TakeTransport(args, transport)) continue;
        else if (args.Is("--reply-size")) config.replySize = size_t(args.Number(0, 1 << 24));
        else if (args.Is("--reply-name")) config.replyName = args.Text();
        else if (args.Is("--lose")) faults.loseDataPdus = int(args.Number(0, 1'000'000));
        else if (args.Is("--fault")) faults.faultCode = int(args.Number(0, 65535));
        else if (args.Is("--abort")) faults.abort = true;
        else if (args.Is("--reorder")) faults.reorderReply = true;
        else args.Unknown();
    }
    sim::RequireTransport(args, transport);
    config.reliable = transport == sim::Transport::Tcp;

    sim::KorvenRPeer peer(config, faults);
    return sim::RunPeer(stop, transport, [&] { return peer.Handler(); });
}
