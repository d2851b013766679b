// The simulated recorder as a program: serves a pseudo-terminal (printing the
// slave's path) or a TCP port (printing its number) until interrupted.
#include "PLATFORM/system/StopSignals.h"
#include "SIM/peer/PeerProgram.h"
#include "SIM/recorder/LiveRecording.h"
#include "SIM/recorder/SimRecorder.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>

namespace {

const char* const kUsage =
    "usage: zeb-simrecorder (--pty | --tcp) [--address N] [--also-address N]... [--digits 3|4]\n"
    "  [--ident TEXT] [--online TEXT] [--frequency 50|60] [--password TEXT] [--file TYPE=PATH] [--block N]\n"
    "  [--busy N] [--busy-command XX] [--bad-checksum] [--space-checksum] [--garbage] [--no-etx]\n"
    "  [--silent] [--other-address] [--echo] [--chunk N --gap MS] [--pace BAUD]\n"
    "  [--slow MS] [--transfer-fault FAULT] [--live] [--live-period S]\n"
    "  --address 0..255 (0x.. for hex), --block 1..9993, --pace 1..4000000\n"
    "  --also-address: answers that address too, as the same recorder (devices sharing a line)\n"
    "  --slow: wait MS before each answer\n"
    "  --live: every 10 s a value per continuous channel of a new device into the record memory\n"
    "  --live-period: as --live, every S (1..3600) seconds instead\n"
    "  --transfer-fault: header-length (0x40006), header-type (0x40007),\n"
    "    header-address (0x40008), partial-records (0x4000C), bad-end (0x4000F),\n"
    "    total-too-low, total-too-high (0x40007: wrong total)\n";

constexpr long kMaxBlock = 9993;  // the length field of "xD" still holds it
constexpr long kMaxBaud = 4'000'000;

// Reads the whole file as raw bytes; binary mode keeps line ends as they are. Returns false only
// when the file can't be opened, and then leaves out untouched.
bool ReadFile(const std::string& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream s;
    // An empty file puts s into a failed state, since nothing was inserted, but s.str() is still
    // an empty string, so an empty file counts as read.
    s << in.rdbuf();
    out = s.str();
    return true;
}

// --file TYPE=PATH: a file type of two digits and a readable file.
void AddFile(sim::ProgramArgs& args, sim::RecorderConfig& config)
{
    const std::string spec = args.Text();
    const size_t eq = spec.find('=');
    // Without an '=' this is the whole text, and the test below refuses it before eq + 1 is used.
    const std::string typeText = spec.substr(0, eq);
    char* end = nullptr;
    const long type = std::strtol(typeText.c_str(), &end, 10);
    // The test for eq == 0 is needed because strtol reads an empty type as 0 with nothing left
    // over. Base 10 makes "0x10" stop at the x and fail, while "7" and "07" both give type 7.
    if (eq == 0 || eq == std::string::npos || *end != '\0' || type < 0 || type > 99)
        args.Fail("bad value for --file: " + spec + " (TYPE=PATH, TYPE 0..99)");
    std::string contents;
    if (!ReadFile(spec.substr(eq + 1), contents))
        args.Fail("cannot read " + spec.substr(eq + 1));
    // A type given twice keeps the contents of the later file. The contents are read once, here,
    // so a change to the file on disk afterwards has no effect.
    config.files[int(type)] = contents;
}

// Turns the word after --transfer-fault into its enum value. The words must agree with the list in
// kUsage, so a new fault needs an entry in both places.
sim::TransferFault TransferFaultOf(sim::ProgramArgs& args)
{
    static const std::map<std::string, sim::TransferFault> kFaults = {
        {"header-length", sim::TransferFault::kHeaderLength},
        {"header-type", sim::TransferFault::kHeaderType},
        {"header-address", sim::TransferFault::kHeaderAddress},
        {"partial-records", sim::TransferFault::kPartialRecords},
        {"bad-end", sim::TransferFault::kBadEnd},
        {"total-too-low", sim::TransferFault::kTotalTooLow},
        {"total-too-high", sim::TransferFault::kTotalTooHigh}};
    const std::string name = args.Text();
    const auto found = kFaults.find(name);
    // Relies on Fail not returning, since found is dereferenced next.
    if (found == kFaults.end())
        args.Fail("bad value for --transfer-fault: " + name);
    return found->second;
}

}  // namespace

int main(int argc, char** argv)
{
    plat::StopSignals stop;  // before any thread starts
    // Options only fill config and faults; the recorder is built from both after the loop, so the
    // order of different options doesn't matter. A repeated option overwrites its earlier value,
    // except --also-address and --file, which add to what is there.
    sim::RecorderConfig config;
    config.identification = "SIMULATED RECORDER";
    sim::RecorderFaults faults;
    sim::Transport transport = sim::Transport::None;
    bool live = false;
    // The period used by a plain --live. Because --live sets only the flag, "--live-period 5
    // --live" still runs with 5 seconds.
    int livePeriod = sim::LiveValues::kPeriodSeconds;
    sim::ProgramArgs args("zeb-simrecorder", kUsage, argc, argv);
    while (args.Next()) {
        if (sim::TakeTransport(args, transport)) continue;
        else if (args.Is("--address")) config.address = int(args.Number(0, 255));
        else if (args.Is("--also-address")) config.moreAddresses.insert(int(args.Number(0, 255)));
        else if (args.Is("--digits")) config.lengthDigits = int(args.Number(3, 4));
        else if (args.Is("--ident")) config.identification = args.Text();
        else if (args.Is("--online")) config.onlineValues = args.Text();
        else if (args.Is("--password")) config.password = args.Text();
        else if (args.Is("--frequency")) config.networkFrequency = int(args.Number(50, 60));
        else if (args.Is("--block")) config.blockSize = size_t(args.Number(1, kMaxBlock));
        else if (args.Is("--file")) AddFile(args, config);
        else if (args.Is("--busy")) faults.busyAnswers = int(args.Number(0, 1'000'000));
        else if (args.Is("--busy-command")) faults.busyCommand = args.Text();
        else if (args.Is("--bad-checksum")) faults.wrongChecksum = true;
        else if (args.Is("--space-checksum")) faults.spaceInChecksum = true;
        else if (args.Is("--garbage")) faults.garbageBeforeStx = true;
        else if (args.Is("--no-etx")) faults.noEtx = true;
        else if (args.Is("--silent")) faults.silent = true;
        else if (args.Is("--other-address")) faults.otherAddress = true;
        else if (args.Is("--echo")) faults.echo = true;
        else if (args.Is("--chunk")) faults.chunkSize = size_t(args.Number(1, 1 << 20));
        else if (args.Is("--gap")) faults.chunkGapMs = int(args.Number(0, 60'000));
        else if (args.Is("--pace")) faults.paceBaud = unsigned(args.Number(1, kMaxBaud));
        else if (args.Is("--slow")) faults.answerDelayMs = int(args.Number(0, 600'000));
        else if (args.Is("--transfer-fault")) faults.transfer = TransferFaultOf(args);
        else if (args.Is("--live")) live = true;
        else if (args.Is("--live-period")) {
            // Giving a period switches live values on by itself, so --live isn't needed beside it.
            live = true;
            livePeriod = int(args.Number(1, 3600));
        }
        else args.Unknown();
    }
    sim::RequireTransport(args, transport);

    // Has to happen before the recorder is constructed from config. Without live values the
    // capacity stays at the config's default.
    if (live)  // as many live values as a jump of the clock brings at most
        config.recordCapacity = sim::LiveValues::Channels().size() * sim::LiveValues::kMaxPeriodsAtOnce;
    sim::SimRecorder recorder(config, faults);
    // Declared after the recorder it is given: locals are destroyed in reverse order, so the live
    // recording ends while the recorder still exists. It stays empty without --live.
    std::optional<sim::LiveRecording> recording;
    // The random number differs from run to run, so a test can't count on the same one twice.
    if (live) recording.emplace(recorder, std::random_device{}(), livePeriod);
    // The lambda holds the recorder by reference, which works because the recorder lives in main
    // until RunPeer has returned.
    return sim::RunPeer(stop, transport, [&] { return recorder.Handler(); });
}
