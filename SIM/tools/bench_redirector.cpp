// Figures of the redirector (a program, not a test): over loopback TCP
// against the in-process test server, the alive report's rate and latency
// with 1 and 8 clients and the rate of 1 MiB requests that one client sends
// to another client's echoing application; over two pseudo-terminal pairs
// joined by the frame relay pacing at 115200 8N1, the payload rate of a
// 100 KiB request and its echo against the line rate and the framing bound.
#include "COMM/core/CommResults.h"
#include "COMM/jobs/CommRes.h"
#include "COMM/ports/Port.h"
#include "COMM/redirector/RedirConnection.h"
#include "COMM/redirector/RedirPort.h"
#include "PLATFORM/sync/Event.h"
#include "PLATFORM/testing/BenchArgs.h"
#include "PLATFORM/testing/LoopbackListener.h"
#include "PLATFORM/testing/PtyPair.h"
#include "PLATFORM/testing/ScopedEnv.h"
#include "PLATFORM/testing/TempDir.h"
#include "SIM/bench/RedirBenchParts.h"
#include "SIM/commsrv/TestCommServer.h"
#include "SIM/relay/FrameRelay.h"
#include "WVS/convert/CommASCIIBinConv.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using sim::kEchoShare;
using sim::RedirEcho;
using sim::RedirLink;

using Clock = std::chrono::steady_clock;

const char* const kUsage =
    "usage: bench_redirector\n"
    "  Over loopback TCP against the in-process test server: the alive report's rate and\n"
    "  latency with 1 and 8 clients and the rate of 1 MiB requests between two clients; over\n"
    "  two pseudo-terminal pairs at 115200 8N1: the payload rate of a 100 KiB request and\n"
    "  its echo, binary and packed. No options.\n";

// The total is shared out among the clients, so one client makes all 2000 reports and eight make
// 250 each.
constexpr int kAliveReports = 2000;
constexpr int kBigRequests = 20;
constexpr size_t kBigSize = 1 << 20;
constexpr size_t kFramedSize = 100 * 1024;
constexpr unsigned kBaud = 115200;
// 8N1 sends ten bits for each byte, a start bit, eight data bits and a stop bit, so 115200 baud
// carries 11520 bytes/s.
constexpr double kLineBytesPerSecond = kBaud / 10.0;
// Enters only the computed framing bound and does not set the size of the parts sent, so it has to
// agree with what the serial framing uses.
constexpr DWORD kFramedPart = 1024;

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Needs at least one client, because the count divides the reports. Every link is made before the
// clock starts, which keeps the connecting out of the rate.
void AliveFigures(int clients)
{
    std::vector<std::unique_ptr<RedirLink>> links;
    for (int k = 0; k < clients; ++k) {
        links.push_back(std::make_unique<RedirLink>("CREDIRPORT", "UseRemoteRedirSrv=1", "127.0.0.1"));
        if (!links.back()->conn) {
            std::printf("alive report: client %d cannot connect\n", k);
            return;
        }
    }
    // Each thread appends only to its own inner vector, and the outer one is never resized while
    // they run, so no lock is needed.
    std::vector<std::vector<double>> ms(static_cast<size_t>(clients));
    const int each = kAliveReports / clients;
    const auto start = Clock::now();
    std::vector<std::thread> threads;
    for (int k = 0; k < clients; ++k) {
        threads.emplace_back([&, k] {
            for (int i = 0; i < each; ++i) {
                const auto t = Clock::now();
                // A failed report ends this client's loop; the samples it already took still
                // count.
                if (links[size_t(k)]->conn->RedirSrv_ReportAliveState() != 0)
                    return;
                ms[size_t(k)].push_back(std::chrono::duration<double, std::milli>(Clock::now() - t).count());
            }
        });
    }
    for (auto& t : threads)
        t.join();
    // Read after the last join, so the slowest client sets the time over which the rate is taken.
    const double seconds = Seconds(start);
    std::vector<double> all;
    for (auto& v : ms)
        all.insert(all.end(), v.begin(), v.end());
    // Without a sample there is no median or percentile to index. With 2000 samples the indexes
    // below are 1000 and 1980, and size * 99 / 100 stays below the size for any count above zero.
    if (all.empty()) {
        std::printf("alive report: failed\n");
        return;
    }
    std::sort(all.begin(), all.end());
    std::printf("alive report, %d client%s   %8.0f requests/s   median %7.3f ms   p99 %7.3f ms\n", clients,
                clients == 1 ? ": " : "s:", all.size() / seconds, all[all.size() / 2], all[all.size() * 99 / 100]);
}

void RoutedFigures()
{
    RedirLink a("CREDIRPORT", "UseRemoteRedirSrv=1", "127.0.0.1");
    RedirLink b("CREDIRPORT", "UseRemoteRedirSrv=1", "127.0.0.1");
    if (!a.conn || !b.conn) {
        std::printf("routed requests: cannot connect\n");
        return;
    }
    RedirEcho echo(b.conn);
    b.conn->RedirSrv_ReportAliveState();  // the share has reached the server
    std::string data(kBigSize, 'r');
    const auto start = Clock::now();
    for (int i = 0; i < kBigRequests; ++i) {
        CommResTp res;
        // Success needs a zero result and a reply of the full size; the echoed bytes themselves
        // are not compared.
        if (a.conn->DoSWDevJob(data.data(), DWORD(data.size()), res, 60000, nullptr, int16_t(kEchoShare), 0, -1) != 0 ||
            res.m_Reply.GetSize() != kBigSize) {
            std::printf("routed requests: failed\n");
            return;
        }
    }
    const double seconds = Seconds(start);
    // The payload is counted once although it travels both ways in the measured time, and MB is
    // decimal: 20 requests are 20971520 bytes, so 2 s gives 10.5 MB/s.
    std::printf("1 MiB from client A to B's echo and back: %6.1f MB/s each way\n",
                kBigRequests * double(kBigSize) / seconds / 1e6);
}

// Each end opens the slave side of its own pair while the relay joins the two masters. The pairs
// are declared first, so they outlive the relay and both links.
void FramedFigures(bool packed)
{
    plat::testing::PtyPair clientLine, serverLine;
    sim::RelayFaults paced;
    // A pseudo-terminal does not hold bytes back to its baud rate, so the relay has to supply the
    // pace.
    paced.paceBaud = kBaud;
    sim::FrameRelay relay(clientLine.Master(), serverLine.Master(), paced);
    const std::string extra = packed ? ",ASCIIConversionNeeded=1" : "";
    // The baud rate is spelled out in both port strings and has to change together with kBaud.
    RedirLink server("SysSerial", "PortID=" + serverLine.SlavePath() + ",Baudrate=115200" + extra, nullptr);
    RedirLink client("SysSerial", "PortID=" + clientLine.SlavePath() + ",Baudrate=115200" + extra, nullptr);
    if (!server.conn || !client.conn) {
        std::printf("framed line: cannot open\n");
        return;
    }
    RedirEcho echo(server.conn);
    std::string data(kFramedSize, 'f');
    const auto start = Clock::now();
    CommResTp res;
    if (client.conn->DoSWDevJob(data.data(), DWORD(data.size()), res, 600000, nullptr, int16_t(kEchoShare), 0, -1) !=
            0 ||
        res.m_Reply.GetSize() != kFramedSize) {
        std::printf("framed line: request failed\n");
        return;
    }
    const double seconds = Seconds(start);
    // The request and then its echo cross the line: the payload twice, one
    // direction at a time. Per part of 1024 bytes the line carries its
    // 6-byte part head and the frame around it.
    const double rate = 2.0 * kFramedSize / seconds;
    CCommASCIIBinConv conv;
    // Binary, a full part takes 1024 + 6 + 11 = 1041 bytes, so the bound is 11520 * 1024 / 1041,
    // about 11332 bytes/s or 98.4 % of the line. Packed, the conversion covers 1037 of those bytes
    // and the other 4 are added unconverted.
    const double frame = packed ? 4 + conv.ASCIISize(int(kFramedPart + 6 + 7)) : kFramedPart + 6 + 11;
    const double bound = kLineBytesPerSecond * kFramedPart / frame;
    std::printf("framed %s, 100 KiB request and echo at %u 8N1 (paced): %.1f s\n", packed ? "packed" : "binary",
                kBaud, seconds);
    std::printf("  payload rate          %8.0f bytes/s, to the framing bound: ratio %.3f\n", rate, rate / bound);
    std::printf("  of the line rate      %8.1f %% of %.0f bytes/s, ratio %.3f\n", 100.0 * rate / kLineBytesPerSecond,
                kLineBytesPerSecond, rate / kLineBytesPerSecond);
    std::printf("  framing bound         %8.0f bytes/s (%.1f %%), ratio %.3f\n", bound, 100.0 * bound / kLineBytesPerSecond,
                bound / kLineBytesPerSecond);
}

}  // namespace

int main(int argc, char** argv)
{
    plat::testing::TakeNoOptions(argc, argv, kUsage);
    plat::testing::TempDir runtime;
    plat::testing::ScopedEnv runtimeDir{"XDG_RUNTIME_DIR", runtime.Path()};
    {
        // The inner scope ends the probe before the test server starts, so the listener is gone by
        // then and only its port number is kept.
        plat::testing::LoopbackListener probe;
        CRedirPort::SetRedirServiceID(probe.Port());
    }
    sim::TestCommServer server;
    if (!server.Start()) {
        std::printf("test server: cannot start\n");
        return 1;
    }
    AliveFigures(1);
    AliveFigures(8);
    RoutedFigures();
    // The framed runs use only the serial links and the relay, so the server can go first.
    server.Stop();
    FramedFigures(false);
    FramedFigures(true);
    return 0;
}
