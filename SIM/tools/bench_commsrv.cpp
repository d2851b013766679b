// Figures of the communication server (a program, not a test): the real
// server program over loopback TCP, with 1 and 8 client connections: the
// keep-alive command, and 64-byte and 64 KiB requests from clients A to an
// application that client B shares and echoes; then a plain TCP echo of the
// same sizes and concurrency as the baseline, and the ratios; then 100
// pipelined 64-byte requests against the same one at a time; last the
// keep-alive with many clients at once, and what the server then holds.
#include "COMM/redirector/RedirConnection.h"
#include "PLATFORM/system/InfoSwitches.h"
#include "SIM/bench/CommServerProgram.h"
#include "SIM/bench/RedirBenchParts.h"
#include "SIM/bench/TcpEcho.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using sim::CommServerProgram;
using sim::RedirEcho;
using sim::RedirLink;

using Clock = std::chrono::steady_clock;

constexpr size_t kKeepAliveBlock = 9;  // the command block the library sends
constexpr int kSmallRequests = 4000;
constexpr int kLargeRequests = 400;
constexpr int kScaleClients[] = {10, 100, 500};
constexpr int kScaleRequestsPerClient = 20;
constexpr int kMinScaleRequests = 4000;
constexpr int kPipelined = 100;
constexpr int kPipelinedRounds = 20;

constexpr const char* kHelp =
    "Usage: bench_commsrv [--help | --version]\n"
    "Starts Zeb_CommSrv from beside this program on a free loopback port and prints its\n"
    "figures: keep-alive, 64 B and 64 KiB requests to a shared application with 1 and 8\n"
    "clients against a plain TCP echo of the same sizes and connections (rate, p50 and p99\n"
    "latency, each with its ratio), 100 pipelined 64 B requests against the same one at a\n"
    "time (median round), then the keep-alive with 10, 100 and 500 clients with\n"
    "the server's threads and resident memory, and what it keeps once they went.\n"
    "  --help     this text; nothing is run\n"
    "  --version  the program's version; nothing is run\n";

struct Figures {
    double perSecond = 0;
    double medianUs = 0;
    double p99Us = 0;
    bool ok = true;
};

// Runs `total` requests spread over `clients` threads; each request is one
// call of request(client), which says whether it succeeded.
Figures Measure(int clients, int total, const std::function<bool(int)>& request)
{
    std::vector<double> latencies;
    std::mutex lock;
    std::atomic<bool> ok{true};
    const Clock::time_point start = Clock::now();
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            std::vector<double> own;
            for (int k = 0; k < total / clients; ++k) {
                const Clock::time_point t = Clock::now();
                if (!request(c))
                    ok = false;
                own.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t).count());
            }
            std::lock_guard<std::mutex> guard(lock);
            latencies.insert(latencies.end(), own.begin(), own.end());
        });
    }
    for (auto& t : threads)
        t.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    Figures f;
    f.ok = ok;
    if (latencies.empty())
        return f;
    std::sort(latencies.begin(), latencies.end());
    f.perSecond = double(latencies.size()) / seconds;
    f.medianUs = latencies[latencies.size() / 2];
    f.p99Us = latencies[std::min(latencies.size() - 1, latencies.size() * 99 / 100)];
    return f;
}

Figures TcpBaseline(int clients, size_t size, int total)
{
    sim::TcpEcho echo(size);
    std::vector<plat::testing::UniqueFd> fds;
    for (int c = 0; c < clients; ++c)
        fds.push_back(sim::ConnectEcho(echo.Port()));
    const std::string message(size, 'e');
    std::vector<std::string> replies(static_cast<size_t>(clients));
    Figures f = Measure(clients, total, [&](int c) {
        return sim::EchoRoundTrip(fds[size_t(c)].Get(), message, replies[size_t(c)]);
    });
    fds.clear();  // the echo threads end with their connections
    return f;
}

void Print(const char* what, int clients, const char* side, const Figures& f)
{
    std::printf("%s %d conn: %s %.0f req/s, p50 %.1f us, p99 %.1f us%s\n", what, clients, side, f.perSecond,
                f.medianUs, f.p99Us, f.ok ? "" : " (failures)");
}

double Ratio(double value, double reference) { return reference > 0 ? value / reference : 0.0; }

void PrintRatios(const char* what, int clients, const Figures& served, const Figures& tcp)
{
    std::printf("%s %d conn: rate server/echo ratio %.3f\n", what, clients, Ratio(served.perSecond, tcp.perSecond));
    std::printf("%s %d conn: p50 latency server/echo ratio %.2f\n", what, clients, Ratio(served.medianUs, tcp.medianUs));
    std::printf("%s %d conn: p99 latency server/echo ratio %.2f\n", what, clients, Ratio(served.p99Us, tcp.p99Us));
}

// A round of kPipelined 64-byte requests to the echo on one client link,
// all sent before the first reply is awaited; its time in ms, or a negative
// one when a request failed.
double PipelinedRound(CRedirConnection& conn)
{
    struct Request {
        std::string data = std::string(64, 'p');
        CEvent done{false, false};
        CommResTp res{&done};
        bool started = false;
    };
    std::vector<std::unique_ptr<Request>> requests;
    const Clock::time_point start = Clock::now();
    bool ok = true;
    for (int k = 0; k < kPipelined; ++k) {
        auto& r = *requests.emplace_back(std::make_unique<Request>());
        r.started = conn.StartSWDevJob(r.data.data(), DWORD(r.data.size()), r.res, 20000, nullptr,
                                       int16_t(sim::kEchoShare), 0, -1) == 0;
        ok = ok && r.started;
    }
    for (auto& r : requests)
        ok = ok && r->started && r->done.Wait(30000) == WAIT_OBJECT_0 && r->res.m_EndResult == 0 &&
             r->res.m_Reply.GetSize() == r->data.size();
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    return ok ? ms : -ms;
}

double OneAtATimeRound(CRedirConnection& conn)
{
    const std::string data(64, 'p');
    const Clock::time_point start = Clock::now();
    bool ok = true;
    for (int k = 0; k < kPipelined; ++k)
        ok = ok && sim::AskEcho(conn, data, 20000) == 0;
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    return ok ? ms : -ms;
}

// The median of rounds; a failed round makes it negative.
double MedianRound(const std::function<double()>& round)
{
    std::vector<double> ms;
    bool ok = true;
    for (int k = 0; k < kPipelinedRounds; ++k) {
        ms.push_back(round());
        ok = ok && ms.back() >= 0;
        ms.back() = std::abs(ms.back());
    }
    std::sort(ms.begin(), ms.end());
    return ok ? ms[ms.size() / 2] : -ms[ms.size() / 2];
}

void PipelinedRun()
{
    const auto link = CommServerProgram::Link();
    if (!link->conn)
        return;
    const double single = MedianRound([&] { return OneAtATimeRound(*link->conn); });
    const double piped = MedianRound([&] { return PipelinedRound(*link->conn); });
    std::printf("%d x 64 B to a shared app: one at a time %.1f ms a round, pipelined %.1f ms a round, "
                "one at a time/pipelined ratio %.2f%s\n",
                kPipelined, std::abs(single), std::abs(piped), Ratio(std::abs(single), std::abs(piped)),
                single < 0 || piped < 0 ? " (failures)" : "");
    std::fflush(stdout);
}

// A field of /proc/PID/status ("Threads", "VmRSS"), 0 when missing.
long StatusField(int pid, const std::string& name)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    long value = 0;
    while (status >> key) {
        if (key == name + ":" && status >> value)
            return value;
        status.ignore(4096, '\n');
    }
    return 0;
}

std::vector<std::unique_ptr<RedirLink>> Links(int clients)
{
    std::vector<std::unique_ptr<RedirLink>> links;
    for (int c = 0; c < clients; ++c)
        links.push_back(CommServerProgram::Link());
    return links;
}

bool KeepAlive(const std::vector<std::unique_ptr<RedirLink>>& links, int c)
{
    CRedirConnection* conn = links[size_t(c)]->conn;
    return conn && conn->RedirSrv_ReportAliveState() == 0;
}

// The keep-alive with many clients; each line's reference is the one before.
void ScaleRun(int serverPid)
{
    double previousRate = 0;
    for (int clients : kScaleClients) {
        const auto links = Links(clients);
        const int total = std::max(kMinScaleRequests, clients * kScaleRequestsPerClient);
        const Figures f = Measure(clients, total, [&](int c) { return KeepAlive(links, c); });
        std::printf("scale %d clients: %.0f req/s, p50 %.1f us, p99 %.1f us, threads %ld, RSS %ld kB%s", clients,
                    f.perSecond, f.medianUs, f.p99Us, StatusField(serverPid, "Threads"),
                    StatusField(serverPid, "VmRSS"), f.ok ? "" : " (failures)");
        if (previousRate > 0)
            std::printf(", rate against the run before ratio %.3f", Ratio(f.perSecond, previousRate));
        std::printf("\n");
        std::fflush(stdout);
        previousRate = f.perSecond;
    }
}

// What the server keeps once the last client went: its threads and resident
// memory, looked at once the thread count has stopped falling.
void AfterTheLoad(int serverPid)
{
    const Clock::time_point end = Clock::now() + std::chrono::seconds(20);
    long threads = StatusField(serverPid, "Threads");
    Clock::time_point since = Clock::now();
    while (Clock::now() < end && Clock::now() - since < std::chrono::seconds(1)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the pace of the looks
        if (const long now = StatusField(serverPid, "Threads"); now != threads) {
            threads = now;
            since = Clock::now();
        }
    }
    std::printf("after the load: threads %ld, RSS %ld kB\n", threads, StatusField(serverPid, "VmRSS"));
}

}  // namespace

int main(int argc, char** argv)
{
    for (int k = 1; k < argc; ++k) {
        if (plat::IsInfoSwitch(argv[k])) {
            plat::AnswerInfoSwitch(argv[k], "bench_commsrv", kHelp);
            return 0;
        }
        std::fputs(kHelp, stderr);
        return 2;
    }
    CommServerProgram server;

    struct Row {
        const char* name;
        size_t size;  // 0: the keep-alive command
        int total;
    };
    const Row rows[] = {{"keep-alive", 0, kSmallRequests}, {"64 B to a shared app", 64, kSmallRequests},
                        {"64 KiB to a shared app", 65536, kLargeRequests}};
    const auto b = CommServerProgram::Link();
    if (!b->conn) {
        std::fprintf(stderr, "bench_commsrv: the server does not answer\n");
        return 1;
    }
    {
        RedirEcho echo(b->conn);
        b->conn->RedirSrv_ReportAliveState();  // the share is registered once this is answered
        for (const Row& row : rows) {
            for (int clients : {1, 8}) {
                const auto links = Links(clients);
                const std::string data(row.size, 'd');
                const Figures served = Measure(clients, row.total, [&](int c) {
                    if (row.size == 0)
                        return KeepAlive(links, c);
                    CRedirConnection* conn = links[size_t(c)]->conn;
                    return conn && sim::AskEcho(*conn, data, 20000) == 0;
                });
                // The echo's keep-alive is the command block the library sends.
                const Figures tcp = TcpBaseline(clients, row.size ? row.size : kKeepAliveBlock, row.total);
                Print(row.name, clients, "server", served);
                Print(row.name, clients, "echo", tcp);
                PrintRatios(row.name, clients, served, tcp);
                std::fflush(stdout);
            }
        }
        PipelinedRun();
    }
    ScaleRun(server.Pid());
    AfterTheLoad(server.Pid());
    server.Stop();
    return 0;
}
