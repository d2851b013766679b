// The simulated VDEW secondary station as a program: serves a pseudo-terminal
// (printing the slave's path) or a TCP port (printing its number).
#include "PLATFORM/system/StopSignals.h"
#include "SIM/peer/PeerProgram.h"
#include "SIM/vdew/VdewPeer.h"

#include <map>
#include <string>
#include <vector>

namespace {

const char* const kUsage =
    "usage: zeb-simvdew (--pty | --tcp) [--address N] [--data TEXT] [--answer KIND]...\n"
    "  --answer answers the next request so, in order; KIND is one of\n"
    "  e5, busy, busy-dfc, not-functioning, not-implemented, primary, bad-sum\n";

// Normal has no word here, because it is what a request gets once the script is used up.
const std::map<std::string, sim::VdewAnswer> kKinds = {
    {"e5", sim::VdewAnswer::SingleChar},
    {"busy", sim::VdewAnswer::Busy},
    {"busy-dfc", sim::VdewAnswer::BusyDfc},
    {"not-functioning", sim::VdewAnswer::NotFunctioning},
    {"not-implemented", sim::VdewAnswer::NotImplemented},
    {"primary", sim::VdewAnswer::Primary},
    {"bad-sum", sim::VdewAnswer::BadSum},
};

}  // namespace

int main(int argc, char** argv)
{
    plat::StopSignals stop;  // before any thread starts
    long address = 1;
    std::string data = "VDEW DATA";
    // One entry per --answer, in the order given: "--answer busy --answer e5" answers the first
    // request with busy, the second with the single character and the third normally.
    std::vector<sim::VdewAnswer> script;
    sim::Transport transport = sim::Transport::None;
    sim::ProgramArgs args("zeb-simvdew", kUsage, argc, argv);
    while (args.Next()) {
        if (sim::TakeTransport(args, transport)) continue;
        else if (args.Is("--address")) address = args.Number(0, 255);
        else if (args.Is("--data")) data = args.Text();
        else if (args.Is("--answer")) {
            const std::string kind = args.Text();
            const auto it = kKinds.find(kind);
            // Relies on Fail not returning, since the iterator is dereferenced below.
            if (it == kKinds.end())
                args.Fail("bad value for --answer: " + kind);
            script.push_back(it->second);
        } else args.Unknown();
    }
    sim::RequireTransport(args, transport);
    // The frame's length byte counts the data plus control and address: 253 + 2 = 255, the most
    // one byte holds.
    if (data.size() > 253)
        args.Fail("--data holds at most 253 bytes");

    // The cast loses nothing, as --address was limited to 0..255 and the default is 1.
    sim::VdewPeer peer(uint8_t(address), data);
    peer.Script(script);
    return sim::RunPeer(stop, transport, [&] { return peer.Handler(); });
}
