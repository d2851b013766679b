// A soak of the communication server (a program, not a test): the real
// server program over loopback TCP with honest clients that keep their
// links, beside callers that do not play along, clients whose work the
// server must keep apart and callers that try its bounds; every 30 s a new
// client must be answered at once; after the load, the server must rest
// and give its memory back.
#include "COMM/redirector/RedirConnection.h"
#include "PLATFORM/system/InfoSwitches.h"
#include "PLATFORM/testing/ChildProcess.h"
#include "PLATFORM/testing/OpenDescriptors.h"
#include "PLATFORM/testing/ResidentMemory.h"
#include "PLATFORM/testing/ThreadCpu.h"
#include "SIM/bench/BoundAbuse.h"
#include "SIM/bench/CommServerProgram.h"
#include "SIM/bench/HonestClients.h"
#include "SIM/bench/HostileLoad.h"
#include "SIM/bench/RedirBenchParts.h"
#include "SIM/bench/TiedLoad.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using sim::CommServerProgram;
using Clock = std::chrono::steady_clock;

constexpr int kHonestClients = 300;
// The server's descriptor limit.
constexpr int kServerDescriptors = 8192;
constexpr auto kCheckEvery = 30s;
constexpr double kAnswerBoundMs = 2000;
constexpr auto kCpuWindow = 10s;
constexpr double kRestingCpuPercent = 5;
constexpr uint64_t kRestingResident = 64 << 20;

constexpr const char* kHelpHead =
    "Usage: soak_commsrv [--seconds N] [--settle N] | --help | --version\n"
    "Starts Zeb_CommSrv from beside this program on a free loopback port, its descriptors\n"
    "limited to 8192, and loads it for N seconds (default 300): 300 clients keep their links\n"
    "and each asks, in turn, the alive report and a 64-byte request to an application\n"
    "another client shares and echoes, 100 ms apart; beside them callers that do not play\n"
    "along:\n";
constexpr const char* kHelpMiddle = "and clients whose work the server must keep apart:\n";
constexpr const char* kHelpBounds = "and callers that try the server's bounds, one kind after the other:\n";
constexpr const char* kHelpTail =
    "Every 30 s a new client connects and asks the alive report. Then every client goes,\n"
    "and after --settle N seconds (default 60) the server's RSS is read and its CPU over 10 s.\n"
    "It prints what each kind of client did, the honest requests done and failed (those\n"
    "failed while a descriptor flood was under way apart) and their p99, each new client's\n"
    "answer time, the worst inside the floods and of the clients kept apart, the server's\n"
    "peak RSS during the load and its RSS and CPU at rest, and PASS or FAIL for: no honest\n"
    "failure outside the floods, every new client answered within 2 s (inside the floods\n"
    "too), the callers of the silent application and the applications that call each other\n"
    "answered within 2 s, every never-reader that stopped writing closed within 90 s, every\n"
    "large echo of the application that writes first answered, every killed client got\n"
    "halfway, each kind that tries the bounds with its served caller answered within\n"
    "2 s (a verdict for each kind whose time came), the server under 64 MiB and under\n"
    "5 % of a core at rest. Exit code 0 on PASS, 1 on FAIL.\n"
    "  --seconds N  the length of the load in seconds\n"
    "  --settle N   the rest before the CPU is read, in seconds\n"
    "  --help       this text; nothing is run\n"
    "  --version    the program's version; nothing is run\n";

std::string Help()
{
    return std::string(kHelpHead) + sim::HostileLoad::Schedule() + kHelpMiddle + sim::TiedLoad::Schedule() +
           kHelpBounds + sim::BoundAbuse::Schedule() + kHelpTail;
}

struct Options {
    int seconds = 300;
    int settle = 60;
};

// The options, or false after an argument that is none (the usage is then printed).
bool ParseOptions(int argc, char** argv, Options& options)
{
    for (int k = 1; k < argc; ++k) {
        const std::string arg = argv[k];
        int* value = arg == "--seconds" ? &options.seconds : arg == "--settle" ? &options.settle : nullptr;
        char* end = nullptr;
        if (!value || k + 1 == argc || (*value = int(std::strtol(argv[++k], &end, 10))) < 0 || *end != '\0') {
            std::fputs(Help().c_str(), stderr);
            return false;
        }
    }
    return true;
}

// A new client connects and asks the alive report: the time until its
// answer, or the result that ended it.
struct Check {
    double ms = 0;
    DWORD result = 0;
};

Check NewClient()
{
    const Clock::time_point start = Clock::now();
    Check check;
    const auto link = CommServerProgram::Link(0);
    check.result = link->conn ? link->conn->RedirSrv_ReportAliveState() : DWORD(-1);
    check.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    return check;
}

void PrintCheck(int at, const Check& c)
{
    if (c.result == 0)
        std::printf("new client at %d s: answered in %.0f ms\n", at, c.ms);
    else if (c.result == DWORD(-1))
        std::printf("new client at %d s: cannot connect (after %.0f ms)\n", at, c.ms);
    else
        std::printf("new client at %d s: failed 0x%X after %.0f ms\n", at, unsigned(c.result), c.ms);
    std::fflush(stdout);
}

// The new-client checks. Each runs on a thread of its own, so that one the
// server leaves waiting does not put off the next; each is printed once it
// has its outcome.
class NewClientChecks {
public:
    void Start() { m_pending.push_back(std::async(std::launch::async, NewClient)); }
    // Prints the outcomes that came, in the order of the checks; wait: all.
    void PrintOutcomes(bool wait)
    {
        while (m_checks.size() < m_pending.size()) {
            std::future<Check>& next = m_pending[m_checks.size()];
            if (!wait && next.wait_for(0s) != std::future_status::ready)
                return;
            m_checks.push_back(next.get());
            PrintCheck(int(m_checks.size() * (kCheckEvery / 1s)), m_checks.back());
        }
    }
    const std::vector<Check>& Outcomes() const { return m_checks; }

private:
    std::vector<std::future<Check>> m_pending;
    std::vector<Check> m_checks;
};

// Runs the checks every 30 s of the load until its end (or the server's);
// the server's memory is read at each look.
void RunChecks(std::chrono::seconds length, CommServerProgram& server, NewClientChecks& checks, uint64_t& peak)
{
    const auto look = [&] {
        std::this_thread::sleep_for(100ms);  // the pace of the looks at finished checks
        checks.PrintOutcomes(false);
        peak = std::max(peak, plat::testing::ResidentBytes(server.Pid()));
    };
    const Clock::time_point start = Clock::now();
    for (auto at = start + kCheckEvery; at <= start + length && server.Running(); at += kCheckEvery) {
        while (Clock::now() < at)
            look();
        checks.Start();
    }
    while (Clock::now() < start + length && server.Running())
        look();
}

// The server's share of one core over the window, in percent.
double RestingCpuPercent(int pid)
{
    const uint64_t before = plat::testing::ProcessCpuMs(pid);
    std::this_thread::sleep_for(kCpuWindow);  // the window measured
    const uint64_t after = plat::testing::ProcessCpuMs(pid);
    return double(after - before) * 100.0 / double(std::chrono::milliseconds(kCpuWindow).count());
}

bool Verdict(bool passed, const char* what)
{
    std::printf("%s %s\n", passed ? "PASS" : "FAIL", what);
    return passed;
}

struct Outcome {
    int connected = 0;
    sim::HonestClients::Figures honest;
    sim::HostileLoad::Counts hostile;
    sim::TiedLoad::Counts tied;
    std::vector<sim::BoundAbuse::Kind> bounds;
    NewClientChecks checks;
    uint64_t peakResident = 0;  // the server's, in bytes
};

// The load; every client it made has gone when it returns.
void RunLoad(CommServerProgram& server, std::chrono::seconds length, Outcome& outcome)
{
    const auto echoLink = CommServerProgram::Link();
    if (!echoLink->conn) {
        std::printf("the server does not answer\n");
        return;
    }
    sim::RedirEcho echo(echoLink->conn);
    echoLink->conn->RedirSrv_ReportAliveState();  // the share is registered once this is answered
    // A flood takes every descriptor left and a quarter more, so that room
    // must be made: as many calls as the server's free descriptors hold at
    // what a call costs it (measured on the honest clients). A flood far
    // beyond that fills the kernel's queue of calls not yet taken, and a new
    // client then waits for the server to take every call before its own.
    double descriptorsPerCall = 0;
    const auto floodCalls = [&] {
        const double free = kServerDescriptors - double(plat::testing::OpenDescriptorCount(server.Pid()));
        return int(std::max(free, 0.0) / std::max(descriptorsPerCall, 1.0) * 5 / 4);
    };
    sim::HostileLoad hostile(server.Port(), floodCalls, int16_t(sim::kEchoShare), [](double& ms) {
        const Check check = NewClient();
        ms = check.ms;
        return check.result == 0;
    });
    const size_t descriptorsBefore = plat::testing::OpenDescriptorCount(server.Pid());
    sim::HonestClients honest(
        kHonestClients, [&](Clock::time_point from, Clock::time_point to) { return hostile.DuringFlood(from, to); });
    outcome.connected = honest.Connected();
    const size_t descriptors = plat::testing::OpenDescriptorCount(server.Pid());
    descriptorsPerCall = double(descriptors - std::min(descriptors, descriptorsBefore)) / std::max(outcome.connected, 1);
    std::printf("honest clients connected: %d; server descriptors %zu (%.1f a call)\n", outcome.connected, descriptors,
                descriptorsPerCall);
    std::fflush(stdout);
    sim::TiedLoad tied(server.Port(), sim::kEchoShare, plat::testing::BesideTestProgram("soak_commsrv"));
    sim::BoundAbuse bounds(server.Port(), sim::kEchoShare);
    tied.Start();
    bounds.Start();
    hostile.Start();
    RunChecks(length, server, outcome.checks, outcome.peakResident);
    hostile.Stop();
    bounds.Stop();
    tied.Stop();
    honest.Stop();
    outcome.honest = honest.Done();
    outcome.hostile = hostile.Done();
    outcome.tied = tied.Done();
    outcome.bounds = bounds.Done();
    outcome.checks.PrintOutcomes(true);
}

// Prints the figures of the load; whether the honest clients and every new
// client were served.
bool PrintLoad(const Outcome& o)
{
    const sim::HostileLoad::Counts& h = o.hostile;
    std::printf("hostile calls: %ld reset connects, %ld half packets (%ld closed by the server),\n"
                "  %ld never-readers (%ld closed by the server), %ld pipeliners of large requests (%ld closed\n"
                "  by the server), %ld garbage calls, %ld floods of %ld calls\n",
                h.resets, h.halfPackets, h.halfPacketsClosed, h.neverReaders, h.neverReadersClosed, h.largePipeliners,
                h.largePipelinersClosed, h.garbage, h.floods, h.floods ? h.floodCalls / h.floods : 0);
    std::printf("  %ld floods of %ld calls that each asked once and went silent (%ld not answered within 2 s)\n",
                h.idleFloods, h.idleFloods ? h.idleFloodCalls / h.idleFloods : 0, h.idleUnanswered);
    const sim::TiedLoad::Counts& t = o.tied;
    std::printf("kept apart: %ld rounds beside the silent application (%ld failed), %ld rounds of applications\n"
                "  that call each other (%ld failed), worst answer %.0f ms; %ld never-readers that stop writing\n"
                "  (%ld closed by the server, %ld not within 90 s); %ld callers of one large request each (%ld\n"
                "  closed by the server); %ld large echoes of the application that writes first (%ld failed,\n"
                "  slowest %.0f ms); %ld clients killed inside a request, %ld inside a reply (%ld did not get\n"
                "  halfway)\n",
                t.silentRounds, t.silentFailed, t.mutualRounds, t.mutualFailed, t.worstAnswerMs, t.quietReaders,
                t.quietReadersClosed, t.quietReadersStayed, t.largeCallers, t.largeCallersClosed, t.writeFirstEchoes,
                t.writeFirstFailed, t.writeFirstSlowestMs, t.killedInRequest, t.killedInReply, t.killsMissed);
    for (const sim::BoundAbuse::Kind& k : o.bounds) {
        if (!k.ran) {
            std::printf("bounds, %s: its time did not come\n", k.name.c_str());
            continue;
        }
        std::printf("bounds, %s: served caller %ld requests, %ld failed or over 2 s (first result 0x%X),\n"
                    "  worst %.0f ms; hostile %ld requests, %ld refused, %s\n",
                    k.name.c_str(), k.served, k.servedFailed, unsigned(k.servedFirstFailure), k.servedWorstMs,
                    k.hostileRequests, k.hostileRefused, k.hostileClosed ? "closed by the server" : "not closed");
    }
    std::printf("server peak RSS: %llu MiB\n", static_cast<unsigned long long>(o.peakResident >> 20));
    std::printf("honest requests: %ld done, %ld failed outside descriptor floods, %ld failed during them; "
                "p99 %.0f ms, slowest %.0f ms\n",
                o.honest.done, o.honest.failed, o.honest.failedExcused, o.honest.p99Ms, o.honest.slowestMs);
    for (const std::string& failure : o.honest.firstFailures)
        std::printf("  failed: %s\n", failure.c_str());
    const std::vector<Check>& checks = o.checks.Outcomes();
    double slowest = 0;
    size_t answered = 0;
    for (const Check& c : checks) {
        slowest = std::max(slowest, c.ms);
        answered += c.result == 0 && c.ms <= kAnswerBoundMs;
    }
    std::printf("new clients: %zu checks, %zu answered within %.0f ms, slowest %.0f ms\n", checks.size(), answered,
                kAnswerBoundMs, slowest);
    std::printf("new clients inside floods: %ld checks, %ld not answered, slowest %.0f ms\n", h.floodChecks,
                h.floodChecksFailed, h.floodWorstMs);
    std::printf("new clients' worst answer: %.0f ms\n", std::max({slowest, h.floodWorstMs, t.worstAnswerMs}));
    bool passed = Verdict(o.connected == kHonestClients && o.honest.failed == 0,
                          "honest clients: every one connected, no failure outside descriptor floods");
    passed &= Verdict(!checks.empty() && answered == checks.size(), "every new client answered within 2 s");
    passed &= Verdict(h.floodChecksFailed == 0 && h.floodWorstMs <= kAnswerBoundMs,
                      "every new client inside a flood answered within 2 s");
    passed &= Verdict(t.silentRounds != 0 && t.mutualRounds != 0 && t.silentFailed == 0 && t.mutualFailed == 0,
                      "callers of the silent application, applications that call each other answered within 2 s");
    passed &= Verdict(t.quietReadersStayed == 0, "every never-reader that stopped writing closed within 90 s");
    passed &= Verdict(t.writeFirstFailed == 0, "every large echo of the application that writes first answered");
    passed &= Verdict(t.killsMissed == 0, "every killed client got halfway");
    for (const sim::BoundAbuse::Kind& k : o.bounds) {
        const std::string what = "beside the " + k.name + ", the served caller answered within 2 s";
        if (k.ran)
            passed &= Verdict(k.served != 0 && k.servedFailed == 0, what.c_str());
    }
    return passed;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == sim::TiedLoad::kChildSwitch)
        return sim::TiedLoad::RunChild(argv[2], uint16_t(std::atoi(argv[3])), sim::kEchoShare);
    for (int k = 1; k < argc; ++k) {
        if (plat::IsInfoSwitch(argv[k])) {
            plat::AnswerInfoSwitch(argv[k], "soak_commsrv", Help());
            return 0;
        }
    }
    Options options;
    if (!ParseOptions(argc, argv, options))
        return 2;

    CommServerProgram server(kServerDescriptors);
    std::printf("soak: %d s of load, %d honest clients, then %d s of rest\n", options.seconds, kHonestClients,
                options.settle);
    std::fflush(stdout);
    Outcome outcome;
    RunLoad(server, std::chrono::seconds(options.seconds), outcome);
    bool passed = PrintLoad(outcome);

    bool resting = false;
    bool gaveBack = false;
    if (server.Running()) {
        std::this_thread::sleep_for(std::chrono::seconds(options.settle));  // the rest the server is given
        const uint64_t resident = plat::testing::ResidentBytes(server.Pid());
        std::printf("server RSS %d s after the load: %llu MiB\n", options.settle,
                    static_cast<unsigned long long>(resident >> 20));
        gaveBack = resident < kRestingResident;
        const double cpu = RestingCpuPercent(server.Pid());
        std::printf("server CPU %d s after the load: %.1f %% of a core (over %lld s)\n", options.settle, cpu,
                    static_cast<long long>(kCpuWindow / 1s));
        resting = cpu < kRestingCpuPercent;
    } else {
        std::printf("the server ended\n");
    }
    passed &= Verdict(gaveBack, "the server at rest under 64 MiB");
    passed &= Verdict(resting, "the server at rest under 5 % of a core");
    std::printf("%s\n", passed ? "PASS" : "FAIL");
    server.Stop();
    return passed ? 0 : 1;
}
