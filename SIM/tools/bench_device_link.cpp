// Figures of a device link: a file received through "XS"/"XR"/"xD" over a
// serial port on a pseudo-terminal with the recorder pacing at 115200 8N1,
// and the round trip of "G00000" with and without pacing and over loopback TCP.
#include "COMM/connections/Connection.h"
#include "COMM/jobs/CommRes.h"
#include "COMM/ports/SysSerialPort.h"
#include "COMM/ports/TCPPort.h"
#include "PLATFORM/sync/Event.h"
#include "PLATFORM/testing/LoopbackListener.h"
#include "PLATFORM/testing/PtyPair.h"
#include "SIM/recorder/SimRecorder.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr unsigned kBaud = 115200;
constexpr double kLineBytesPerSecond = kBaud / 10.0;
constexpr size_t kFileSize = 256 * 1024;
constexpr size_t kBlockSize = 512;
constexpr int kRoundTrips = 200;
constexpr size_t kFraming = 7;

// A connection the program makes itself on a port.
class BenchConnection : public CConnection {
public:
    static BenchConnection* Make(CPort* port)
    {
        auto* conn = new BenchConnection;
        conn->Init(port, DWORD(97), 1, 0);
        port->AddConn(conn);
        return conn;
    }
};

DWORD Exchange(CConnection& conn, const std::string& request, std::string& reply)
{
    CEvent event(false, true);
    CommResTp res(&event);
    std::string bytes = request;
    const DWORD result = conn.DoJob(bytes.data(), DWORD(bytes.size()), nullptr, res, 20000, nullptr, 1, 0);
    reply.assign(reinterpret_cast<const char*>(res.m_Reply.GetPtr()), res.m_Reply.GetSize());
    return result;
}

void ReceiveFile(CConnection& conn)
{
    std::string reply;
    const auto start = Clock::now();
    if (Exchange(conn, "XS000303B", reply) != 0 || reply.rfind("xF", 0) != 0) {
        std::printf("file transfer: no file header\n");
        return;
    }
    size_t payload = 0;
    for (unsigned counter = 0;; counter = (counter + 1) % 10) {
        if (Exchange(conn, "XR0001" + std::to_string(counter), reply) != 0) {
            std::printf("file transfer: job failed\n");
            return;
        }
        if (reply == "xE0000")
            break;
        payload += reply.size() > 12 ? reply.size() - 12 : 0;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double rate = payload / seconds;
    // Per block the line carries the request "XR0001n" and the answer
    // "xD" + length + group + block + data, each with its framing.
    const double lineBytes = (7 + kFraming) + (12 + kBlockSize + kFraming);
    const double bound = kLineBytesPerSecond * kBlockSize / lineBytes;
    std::printf("file of %zu bytes in %zu-byte blocks at %u 8N1 (paced)\n", payload, kBlockSize, kBaud);
    std::printf("  payload rate         %8.0f bytes/s\n", rate);
    std::printf("  of the line rate     %8.1f %% of %.0f bytes/s\n", 100.0 * rate / kLineBytesPerSecond,
                kLineBytesPerSecond);
    std::printf("  framing bound        %8.0f bytes/s (%.1f %%)\n", bound, 100.0 * bound / kLineBytesPerSecond);
}

void RoundTrips(CConnection& conn, const char* what)
{
    std::vector<double> ms;
    std::string reply;
    for (int i = 0; i < kRoundTrips; ++i) {
        const auto start = Clock::now();
        if (Exchange(conn, "G00000", reply) != 0) {
            std::printf("%s: job failed\n", what);
            return;
        }
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    std::printf("G00000 round trip, %-22s median %7.3f ms   p99 %7.3f ms\n", what, ms[ms.size() / 2],
                ms[ms.size() * 99 / 100]);
}

void SerialFigures()
{
    plat::testing::PtyPair pty;
    sim::RecorderConfig config;
    std::string file(kFileSize, '\0');
    std::mt19937 random(7);
    for (char& c : file)
        c = char(random());
    config.files[3] = file;
    config.blockSize = kBlockSize;
    sim::RecorderFaults paced;
    paced.paceBaud = kBaud;
    sim::SimRecorder recorder(config, paced);
    recorder.Start(pty.Master());

    CSysSerialPort port;
    const std::string cfg = "PortID=" + pty.SlavePath() + ",Baudrate=115200,Framing=8N1";
    if (port.Init(cfg.c_str()) != 0 || port.Open(nullptr) != 0) {
        std::printf("serial port: cannot open %s\n", pty.SlavePath().c_str());
        return;
    }
    BenchConnection* conn = BenchConnection::Make(&port);
    ReceiveFile(*conn);
    RoundTrips(*conn, "serial, paced:");
    recorder.SetFaults({});
    RoundTrips(*conn, "serial, not paced:");
    conn->Destroy();
    port.Close();
}

void TcpFigures()
{
    plat::testing::LoopbackListener listener;
    CTCPPort port;
    if (port.Init(("Service=" + std::to_string(listener.Port())).c_str()) != 0 || port.Open("127.0.0.1") != 0) {
        std::printf("tcp port: cannot connect\n");
        return;
    }
    plat::testing::UniqueFd peer = listener.Accept(5000);
    sim::SimRecorder recorder(sim::RecorderConfig{});
    recorder.Start(peer.Get());
    BenchConnection* conn = BenchConnection::Make(&port);
    RoundTrips(*conn, "loopback TCP:");
    conn->Destroy();
    port.Close();
}

}  // namespace

int main()
{
    SerialFigures();
    TcpFigures();
    return 0;
}
