// The simulated modem as a program: serves a pseudo-terminal (printing the
// slave's path) until interrupted; dialled numbers lead to a simulated
// recorder or to one of the failures of a real call.
#include "PLATFORM/system/StopSignals.h"
#include "SIM/modem/SimModem.h"
#include "SIM/peer/PeerProgram.h"

#include <map>
#include <memory>
#include <string>

namespace {

const char* const kUsage =
    "usage: zeb-simmodem (--pty | --tcp) [--guard MS] [--ident TEXT]\n"
    "  [--number NUMBER=OUTCOME[@DELAY_MS]]...\n"
    "  OUTCOME: recorder, busy, noanswer, nodialtone, nocarrier\n"
    "  --guard 1..10000 (the +++ guard time, default 1000)\n";

// Keys must match exactly and in lower case. An empty word, as in "5551=", finds nothing here
// either, so ParseNumber refuses it.
const std::map<std::string, sim::CallOutcome> kOutcomes = {
    {"recorder", sim::CallOutcome::Recorder},     {"busy", sim::CallOutcome::Busy},
    {"noanswer", sim::CallOutcome::NoAnswer},     {"nodialtone", sim::CallOutcome::NoDialtone},
    {"nocarrier", sim::CallOutcome::NoCarrier},
};

struct NumberSpec {
    std::string number;
    sim::PhoneBookEntry entry;
};

// Splits at the first '=' and then at the first '@': "5551=busy@2000" gives number "5551", outcome
// Busy and delayMs 2000. Without '@' the delay keeps the entry's default. The entry's recorder is
// left for main to set.
NumberSpec ParseNumber(sim::ProgramArgs& args)
{
    const std::string spec = args.Text();
    const size_t eq = spec.find('=');
    if (eq == 0 || eq == std::string::npos)
        args.Fail("bad value for --number: " + spec);
    std::string outcome = spec.substr(eq + 1);
    NumberSpec result{spec.substr(0, eq), {}};
    if (const size_t at = outcome.find('@'); at != std::string::npos) {
        const std::string delay = outcome.substr(at + 1);
        char* end = nullptr;
        const long ms = std::strtol(delay.c_str(), &end, 10);
        // strtol reads an empty text as 0 and leaves end at the terminator, so "busy@" is caught
        // only by the empty test. "20x" stops at the x, and a number too big for a long comes back
        // as LONG_MAX, above the limit.
        if (delay.empty() || *end != '\0' || ms < 0 || ms > 600'000)
            args.Fail("bad delay in --number: " + spec);
        result.entry.delayMs = int(ms);
        // Cuts the delay off, so that the lookup sees "busy" and not "busy@2000".
        outcome.resize(at);
    }
    const auto it = kOutcomes.find(outcome);
    // The iterator is dereferenced below, so this relies on Fail not returning.
    if (it == kOutcomes.end())
        args.Fail("unknown outcome in --number: " + spec);
    result.entry.outcome = it->second;
    return result;
}

}  // namespace

int main(int argc, char** argv)
{
    plat::StopSignals stop;  // before any thread starts
    sim::Transport transport = sim::Transport::None;
    sim::RecorderConfig recorder;
    recorder.identification = "SIMULATED RECORDER";
    int guardMs = 1000;
    // Collected first and added after the loop, because the modem takes guardMs in its constructor
    // and --guard may follow --number.
    std::vector<NumberSpec> numbers;
    sim::ProgramArgs args("zeb-simmodem", kUsage, argc, argv);
    while (args.Next()) {
        if (sim::TakeTransport(args, transport)) continue;
        else if (args.Is("--guard")) guardMs = int(args.Number(1, 10'000));
        else if (args.Is("--ident")) recorder.identification = args.Text();
        else if (args.Is("--number")) numbers.push_back(ParseNumber(args));
        else args.Unknown();
    }
    sim::RequireTransport(args, transport);

    // Built after the loop so that --ident counts wherever it stands. All numbers share this one
    // recorder, whatever their outcome.
    auto device = std::make_shared<sim::SimRecorder>(recorder);
    sim::SimModem modem(guardMs);
    for (NumberSpec& n : numbers) {
        n.entry.recorder = device;
        modem.AddNumber(n.number, n.entry);
    }
    return sim::RunPeer(stop, transport, [&] { return modem.Handler(); });
}
