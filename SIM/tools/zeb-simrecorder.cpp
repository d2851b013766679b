// The simulated recorder as a program: serves a pseudo-terminal (printing the
// slave's path) or a TCP port (printing its number) until interrupted.
#include "PLATFORM/testing/LoopbackListener.h"
#include "PLATFORM/testing/PtyPair.h"
#include "PLATFORM/sync/Event.h"
#include "SIM/recorder/SimRecorder.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int) { g_stop = 1; }

void Usage()
{
    std::cerr << "usage: zeb-simrecorder (--pty | --tcp) [--address N] [--digits 3|4]\n"
                 "  [--ident TEXT] [--online TEXT] [--file TYPE=PATH] [--block N]\n"
                 "  [--busy N] [--bad-checksum] [--space-checksum] [--garbage] [--no-etx]\n"
                 "  [--silent] [--other-address] [--echo] [--chunk N --gap MS] [--pace BAUD]\n";
}

bool ReadFile(const std::string& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    sim::RecorderConfig config;
    config.identification = "SIMULATED RECORDER";
    sim::RecorderFaults faults;
    bool tcp = false, pty = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) {
                Usage();
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--pty") pty = true;
        else if (a == "--tcp") tcp = true;
        else if (a == "--address") config.address = std::stoi(next(), nullptr, 0);
        else if (a == "--digits") config.lengthDigits = std::stoi(next());
        else if (a == "--ident") config.identification = next();
        else if (a == "--online") config.onlineValues = next();
        else if (a == "--block") config.blockSize = std::stoul(next());
        else if (a == "--file") {
            const std::string spec = next();
            const size_t eq = spec.find('=');
            std::string contents;
            if (eq == std::string::npos || !ReadFile(spec.substr(eq + 1), contents)) {
                std::cerr << "cannot read " << spec << "\n";
                return 2;
            }
            config.files[std::stoi(spec.substr(0, eq))] = contents;
        }
        else if (a == "--busy") faults.busyAnswers = std::stoi(next());
        else if (a == "--bad-checksum") faults.wrongChecksum = true;
        else if (a == "--space-checksum") faults.spaceInChecksum = true;
        else if (a == "--garbage") faults.garbageBeforeStx = true;
        else if (a == "--no-etx") faults.noEtx = true;
        else if (a == "--silent") faults.silent = true;
        else if (a == "--other-address") faults.otherAddress = true;
        else if (a == "--echo") faults.echo = true;
        else if (a == "--chunk") faults.chunkSize = std::stoul(next());
        else if (a == "--gap") faults.chunkGapMs = std::stoi(next());
        else if (a == "--pace") faults.paceBaud = unsigned(std::stoul(next()));
        else {
            Usage();
            return 2;
        }
    }
    if (tcp == pty || (config.lengthDigits != 3 && config.lengthDigits != 4) || config.blockSize == 0 ||
        config.blockSize > 9993) {
        Usage();
        return 2;
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    sim::SimRecorder recorder(config, faults);
    CEvent stop(false, true);
    auto stopped = [&] {
        if (g_stop)
            stop.SetEvent();
        return g_stop != 0;
    };
    if (pty) {
        plat::testing::PtyPair pair;
        std::printf("%s\n", pair.SlavePath().c_str());
        std::fflush(stdout);
        recorder.Start(pair.Master());
        while (!stopped())
            stop.Wait(200);
        recorder.Stop();
        return 0;
    }
    plat::testing::LoopbackListener listener;
    std::printf("%u\n", unsigned(listener.Port()));
    std::fflush(stdout);
    while (!stopped()) {
        plat::testing::UniqueFd peer = listener.Accept(200);
        if (peer.Get() < 0)
            continue;
        recorder.Start(peer.Get());
        // One caller at a time; the next is accepted when this one has gone.
        while (!stopped() && recorder.Running())
            stop.Wait(200);
        recorder.Stop();
    }
    return 0;
}
