// Figures of the communication server (a program, not a test): the real
// server program over loopback TCP, with 1 and 8 client connections: the
// keep-alive command, and 64-byte and 64 KiB requests from clients A to an
// application that client B shares and echoes; then a plain TCP echo of the
// same sizes and concurrency as the baseline, and the ratio.
#include "COMM/jobs/CommRes.h"
#include "COMM/ports/Port.h"
#include "COMM/redirector/RedirConnection.h"
#include "COMM/redirector/RedirPort.h"
#include "PLATFORM/net/LocalSocket.h"
#include "PLATFORM/net/Socket.h"
#include "PLATFORM/sync/Event.h"
#include "SIM/bench/RedirBenchParts.h"
#include "PLATFORM/testing/ChildProcess.h"
#include "PLATFORM/testing/FdIo.h"
#include "PLATFORM/testing/LoopbackListener.h"
#include "PLATFORM/testing/ScopedEnv.h"
#include "PLATFORM/testing/TempDir.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using sim::kEchoShare;
using sim::RedirEcho;
using sim::RedirLink;

// The server makes its socket before its service port listens.
constexpr unsigned kServerStartMs = 10000;

using Clock = std::chrono::steady_clock;

constexpr size_t kKeepAliveBlock = 9;  // the command block the library sends
// Split over the threads, so with 8 connections each sends 500 small or 50 large requests.
constexpr int kSmallRequests = 4000;
constexpr int kLargeRequests = 400;

// ok turns false when a request failed; failed requests still count in the rate and the latencies.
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
    // The clock starts before the threads do, so the rate is that of all clients together and
    // includes starting and joining them.
    const Clock::time_point start = Clock::now();
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            // Each thread gathers its own times and merges them once at the end, so no thread
            // takes the lock between its timed requests.
            std::vector<double> own;
            // Integer division drops a remainder: 10 requests over 8 clients would run 8.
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
    // With fewer requests than clients nothing ran, and returning the defaults avoids indexing an
    // empty vector.
    if (latencies.empty())
        return f;
    std::sort(latencies.begin(), latencies.end());
    f.perSecond = double(latencies.size()) / seconds;
    // Of 4000 sorted times the median is at index 2000 and the p99 at 3960; of 400 they are at 200
    // and 396.
    f.medianUs = latencies[latencies.size() / 2];
    f.p99Us = latencies[std::min(latencies.size() - 1, latencies.size() * 99 / 100)];
    return f;
}

// A plain TCP echo of fixed-size messages on loopback, one thread per connection.
class TcpEcho {
public:
    explicit TcpEcho(size_t size) : m_size(size)
    {
        // Started in the body, when the listener and the stop flag it uses exist. An Accept
        // without a connection leads back to the m_stop test, so the thread can end while nobody
        // connects.
        m_acceptor = std::thread([this] {
            while (!m_stop) {
                plat::testing::UniqueFd fd = m_listener.Accept(200);
                if (fd.Get() < 0)
                    continue;
                m_servers.emplace_back([this, fd = std::move(fd)]() mutable {
                    for (;;) {
                        const std::string got = plat::testing::ReadFor(fd.Get(), m_size, 5000);
                        // A read of fewer than m_size bytes or a failed write ends this
                        // connection's thread.
                        if (got.size() != m_size || !plat::testing::WriteAll(fd.Get(), got))
                            return;
                    }
                });
            }
        });
    }
    ~TcpEcho()
    {
        m_stop = true;
        // The acceptor goes first: it alone adds to m_servers, which can then be walked without a
        // lock. The echo threads end once their peers close, so callers close their connections
        // before this.
        m_acceptor.join();
        for (auto& t : m_servers)
            t.join();
    }
    uint16_t Port() const { return m_listener.Port(); }

private:
    size_t m_size;
    plat::testing::LoopbackListener m_listener;
    std::atomic<bool> m_stop{false};
    std::thread m_acceptor;
    std::vector<std::thread> m_servers;
};

// Connects before measuring, so connection setup is not timed. A round trip succeeds when size
// bytes came back; their content is not compared.
Figures TcpBaseline(int clients, size_t size, int total)
{
    TcpEcho echo(size);
    std::vector<plat::testing::UniqueFd> fds;
    for (int c = 0; c < clients; ++c)
        fds.push_back(plat::testing::ConnectLoopback(echo.Port()));
    const std::string message(size, 'e');
    Figures f = Measure(clients, total, [&](int c) {
        return plat::testing::WriteAll(fds[size_t(c)].Get(), message) &&
               plat::testing::ReadFor(fds[size_t(c)].Get(), size, 5000).size() == size;
    });
    fds.clear();  // the echo threads end with their connections
    return f;
}

void Print(const char* what, int clients, const Figures& f)
{
    std::printf("%-28s %d conn: %9.0f req/s  median %8.1f us  p99 %8.1f us%s\n", what, clients, f.perSecond,
                f.medianUs, f.p99Us, f.ok ? "" : "  (failures)");
}

}  // namespace

int main()
{
    plat::testing::TempDir runtime, registry;
    plat::testing::ScopedEnv runtimeDir("XDG_RUNTIME_DIR", runtime.Path());
    plat::testing::ScopedEnv registryDir("ZEB_REGISTRY_DIR", registry.Path());
    // The temporary listener finds a free port and closes at the end of the statement, leaving the
    // port for the server.
    const WORD service = plat::testing::LoopbackListener().Port();
    // This process learns the port through the call, the child through its environment, which must
    // be set before the child starts.
    CRedirPort::SetRedirServiceID(service);
    plat::testing::ScopedEnv port("ZEB_REDIR_PORT", std::to_string(service));
    // The switch keeps the server from ending with its last client; it runs until the SIGTERM at
    // the end.
    plat::testing::ChildProcess server(plat::testing::BesideTestProgram("Zeb_CommSrv"), {"-DONTDESTROYONPARENTCLOSE"});

    struct Row {
        const char* name;
        size_t size;  // 0: the keep-alive command
        int total;
    };
    const Row rows[] = {{"keep-alive", 0, kSmallRequests}, {"64 B to a shared app", 64, kSmallRequests},
                        {"64 KiB to a shared app", 65536, kLargeRequests}};
    // Filled row by row, for 1 and then 8 clients, which gives six entries that are read back by
    // position below.
    std::vector<Figures> served;
    {
        // This link lives through all the rounds, since its echo answers the requests of the
        // others. The block ends before the baseline, so the links are closed by then.
        RedirLink b("CREDIRPORT", "UseRemoteRedirSrv=1", "127.0.0.1", kServerStartMs);
        if (!b.conn) {
            std::fprintf(stderr, "bench_commsrv: the server does not answer\n");
            return 1;
        }
        RedirEcho echo(b.conn);
        b.conn->RedirSrv_ReportAliveState();  // the share is registered once this is answered
        for (const Row& row : rows) {
            for (int clients : {1, 8}) {
                // Links are made anew for each round, outside the measured part.
                std::vector<std::unique_ptr<RedirLink>> links;
                for (int c = 0; c < clients; ++c)
                    links.push_back(std::make_unique<RedirLink>("CREDIRPORT", "UseRemoteRedirSrv=1", "127.0.0.1", kServerStartMs));
                const std::string data(row.size, 'd');
                Figures f = Measure(clients, row.total, [&](int c) {
                    CRedirConnection* conn = links[size_t(c)]->conn;
                    if (!conn)
                        return false;
                    if (row.size == 0)
                        return conn->RedirSrv_ReportAliveState() == 0;
                    // A copy for each call, as DoSWDevJob gets a writable pointer and the threads
                    // share data; the copying is part of the measured time.
                    std::string bytes = data;
                    CommResTp res;
                    return conn->DoSWDevJob(bytes.data(), DWORD(bytes.size()), res, 20000, nullptr,
                                            int16_t(kEchoShare), 0, -1) == 0 &&
                           res.m_Reply.GetSize() == bytes.size();
                });
                Print(row.name, clients, f);
                served.push_back(f);
            }
        }
    }
    std::printf("\nbaseline: plain TCP echo of the same sizes (keep-alive: its %zu-byte block)\n", kKeepAliveBlock);
    // k steps through served in the order it was filled, so both pairs of loops must keep the same
    // nesting and client counts.
    size_t k = 0;
    for (const Row& row : rows) {
        for (int clients : {1, 8}) {
            const Figures tcp = TcpBaseline(clients, row.size ? row.size : kKeepAliveBlock, row.total);
            Print(row.name, clients, tcp);
            const Figures& s = served[k++];
            // With 5000 requests a second against 20000 the rate prints 0.250; medians of 200 and
            // 50 us print 4.0x. A baseline of 0 prints 0 instead of dividing.
            std::printf("%-28s %d conn: server/TCP  rate %.3f  median latency %.1fx\n", "  ratio", clients,
                        tcp.perSecond > 0 ? s.perSecond / tcp.perSecond : 0.0,
                        tcp.medianUs > 0 ? s.medianUs / tcp.medianUs : 0.0);
        }
    }
    server.Kill(SIGTERM);
    return 0;
}
