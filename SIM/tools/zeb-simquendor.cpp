// The simulated Quendor fault recorder as a program: serves a pseudo-terminal
// (printing the slave's path) or a TCP port (printing its number).
#include "PLATFORM/system/StopSignals.h"
#include "SIM/peer/PeerProgram.h"
#include "SIM/quendor/QuendorPeer.h"

#include <string>
#include <vector>

namespace {

const char* const kUsage =
    "usage: zeb-simquendor (--pty | --tcp) [--variant 16|17|18] [--answer TEXT] [--length-field]\n"
    "  [--short CODE]... [--bad-check N]\n"
    "  --short answers the next request with that code byte (0x06, 0x15, 0x6C, ...), in order;\n"
    "  --bad-check N sends N answers with a wrong check after those\n";

}  // namespace

int main(int argc, char** argv)
{
    plat::StopSignals stop;  // before any thread starts
    sim::QuendorPeerConfig config;
    // Only the codes are kept while options are read; the answers are made from them after the
    // loop.
    std::vector<char> shortCodes;
    long badChecks = 0;
    sim::Transport transport = sim::Transport::None;
    sim::ProgramArgs args("zeb-simquendor", kUsage, argc, argv);
    while (args.Next()) {
        if (sim::TakeTransport(args, transport)) continue;
        else if (args.Is("--variant")) config.variant = int(args.Number(16, 18));
        else if (args.Is("--answer")) config.answer = args.Text();
        else if (args.Is("--length-field")) config.lengthField = true;
        else if (args.Is("--short")) shortCodes.push_back(char(args.Number(0, 255)));
        else if (args.Is("--bad-check")) badChecks = args.Number(0, 1'000'000);
        else args.Unknown();
    }
    sim::RequireTransport(args, transport);

    sim::QuendorPeer peer(config);
    // The order is fixed here and not by the command line: short answers first, in the order
    // given, then the ones with a wrong check. "--bad-check 2 --short 0x06" gives three entries,
    // with the 0x06 answer in front.
    std::vector<std::string> script;
    for (char code : shortCodes)
        script.push_back(sim::QuendorPeer::ShortAnswer(code));
    // The telegrams are built only now, so that --variant and --answer count even when they come
    // after --bad-check.
    for (long i = 0; i < badChecks; ++i)
        script.push_back(sim::QuendorPeer::Telegram(config.variant, config.answer, false));
    // Set before RunPeer starts serving, so the first request already meets the script.
    peer.Script(script);
    return sim::RunPeer(stop, transport, [&] { return peer.Handler(); });
}
