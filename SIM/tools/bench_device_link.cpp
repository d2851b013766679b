// Figures of a device link: a file received through "XS"/"XR"/"xD" over a
// serial port on a pseudo-terminal with the recorder pacing the line (8N1),
// its bytes checked against the file, and the round trip of "G00000" with and
// without pacing and over loopback TCP. Exits with 1 when a job fails or the
// file arrives changed.
#include "COMM/connections/Connection.h"
#include "COMM/jobs/CommRes.h"
#include "COMM/ports/SysSerialPort.h"
#include "COMM/ports/TCPPort.h"
#include "PLATFORM/sync/Event.h"
#include "PLATFORM/testing/LoopbackListener.h"
#include "PLATFORM/testing/PtyPair.h"
#include "SIM/peer/PeerProgram.h"
#include "SIM/recorder/SimRecorder.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The ranges and defaults named here are repeated in main and in Settings, and have to be changed
// together with them.
const char* const kUsage =
    "usage: bench_device_link [--baud BAUD] [--file-size BYTES] [--rounds N]\n"
    "  --baud 1200..4000000 (default 115200), --file-size 1..9999999 (default 262144),\n"
    "  --rounds 1..100000 round trips of G00000 each (default 200)\n";

// Serves both as the recorder's block size and in the framing bound, so the printed ratio fits the
// transfer that was measured.
constexpr size_t kBlockSize = 512;
// STX, two address digits, three checksum characters and ETX.
constexpr size_t kFraming = 7;
// "xD", four length digits, group and block counters: then the data.
constexpr size_t kBlockHead = 12;

struct Settings {
    unsigned baud = 115200;
    size_t fileSize = 256 * 1024;
    int rounds = 200;
};

// A connection the program makes itself on a port.
class BenchConnection : public CConnection {
public:
    // The caller ends the connection with Destroy, and does so before it closes the port.
    static BenchConnection* Make(CPort* port)
    {
        auto* conn = new BenchConnection;
        conn->Init(port, DWORD(97), 1, 0);
        port->AddConn(conn);
        return conn;
    }
};

// Sends one request, waits for its result and returns it; the callers take 0 as success. The reply
// is overwritten in either case.
DWORD Exchange(CConnection& conn, const std::string& request, std::string& reply)
{
    // The result object keeps the address of this event, so the event is declared first and
    // destroyed last.
    CEvent event(false, true);
    CommResTp res(&event);
    // DoJob takes a pointer to writable bytes, so it gets a copy of the constant request.
    std::string bytes = request;
    const DWORD result = conn.DoJob(bytes.data(), DWORD(bytes.size()), nullptr, res, 20000, nullptr, 1, 0);
    // The size is passed along because file data may contain zero bytes, which would cut off a
    // plain C string.
    reply.assign(reinterpret_cast<const char*>(res.m_Reply.GetPtr()), res.m_Reply.GetSize());
    return result;
}

// The offset of the first byte where got differs from want (their shorter
// size when one is a prefix of the other).
size_t FirstDifference(const std::string& got, const std::string& want)
{
    const size_t n = std::min(got.size(), want.size());
    size_t at = 0;
    while (at < n && got[at] == want[at])
        ++at;
    return at;
}

// Fetches file 3 block by block until the recorder answers xE0000, then compares it with the
// original. The figures are printed only when every byte matches.
bool ReceiveFile(CConnection& conn, const std::string& file, unsigned baud)
{
    std::string reply;
    // The clock starts before the header request, so the header and the closing xE0000 exchange
    // count in the payload rate too.
    const auto start = Clock::now();
    if (Exchange(conn, "XS000303B", reply) != 0 || reply.rfind("xF", 0) != 0) {
        std::printf("file transfer: no file header\n");
        return false;
    }
    std::string received;
    // The counter is a single digit and goes from 9 back to 0. The default file needs 512 blocks,
    // so it wraps many times.
    for (unsigned counter = 0;; counter = (counter + 1) % 10) {
        if (Exchange(conn, "XR0001" + std::to_string(counter), reply) != 0) {
            std::printf("file transfer: job failed after %zu bytes\n", received.size());
            return false;
        }
        // The end has to be tested first, since the check below would take xE0000 for an
        // unexpected answer.
        if (reply == "xE0000")
            break;
        // The size check keeps the append below valid: it throws when its start lies beyond the
        // end of the reply.
        if (reply.rfind("xD", 0) != 0 || reply.size() < kBlockHead) {
            std::printf("file transfer: unexpected answer after %zu bytes\n", received.size());
            return false;
        }
        received.append(reply, kBlockHead);
    }
    // Taken before the comparison, so that checking the bytes does not lower the rate.
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (received != file) {
        std::printf("file transfer: MISMATCH, %zu bytes received of %zu, first difference at byte %zu\n",
                    received.size(), file.size(), FirstDifference(received, file));
        return false;
    }
    // With 8N1 a byte takes ten bits on the line, start and stop bit included: 115200 baud carry
    // 11520 bytes/s.
    const double lineBytesPerSecond = baud / 10.0;
    const double rate = double(received.size()) / seconds;
    // Per block the line carries the request "XR0001n" and the answer
    // "xD" + length + group + block + data, each with its framing.
    const double lineBytes = (7 + kFraming) + (kBlockHead + kBlockSize + kFraming);
    // A full block costs 14 + 531 = 545 bytes on the line for 512 bytes of data, so 115200 baud
    // allow about 10822 bytes/s, or 93.9 % of the line rate.
    const double bound = lineBytesPerSecond * kBlockSize / lineBytes;
    std::printf("file of %zu bytes in %zu-byte blocks at %u 8N1 (paced), every byte as sent\n", received.size(),
                kBlockSize, baud);
    std::printf("  payload rate         %8.0f bytes/s, to the framing bound: ratio %.3f\n", rate, rate / bound);
    std::printf("  of the line rate     %8.1f %% of %.0f bytes/s, ratio %.3f\n", 100.0 * rate / lineBytesPerSecond,
                lineBytesPerSecond, rate / lineBytesPerSecond);
    std::printf("  framing bound        %8.0f bytes/s (%.1f %%), ratio %.3f\n", bound, 100.0 * bound / lineBytesPerSecond,
                bound / lineBytesPerSecond);
    return true;
}

// Times each job on its own and prints the median and p99. At least one round is needed, as the
// figures are picked from the list by index; main accepts no fewer.
bool RoundTrips(CConnection& conn, const char* what, int rounds)
{
    std::vector<double> ms;
    std::string reply;
    for (int i = 0; i < rounds; ++i) {
        const auto start = Clock::now();
        if (Exchange(conn, "G00000", reply) != 0 || reply.rfind("g00062", 0) != 0) {
            std::printf("%s: job %d failed\n", what, i + 1);
            return false;
        }
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    // For 200 rounds these are the sorted entries 100 and 198. Both indexes stay below the size
    // for any count from 1 up.
    std::printf("G00000 round trip, %-22s median %7.3f ms   p99 %7.3f ms\n", what, ms[ms.size() / 2],
                ms[ms.size() * 99 / 100]);
    return true;
}

bool SerialFigures(const Settings& settings)
{
    // Declared before the recorder and the port, so the terminal is destroyed after both.
    plat::testing::PtyPair pty;
    sim::RecorderConfig config;
    std::string file(settings.fileSize, '\0');
    // The fixed seed gives the same file on every run. Its bytes take any value, STX and ETX
    // included, so the transfer cannot rely on plain text.
    std::mt19937 random(7);
    for (char& c : file)
        c = char(random());
    // Number 3 is the file that ReceiveFile asks for with XS000303B.
    config.files[3] = file;
    config.blockSize = kBlockSize;
    sim::RecorderFaults paced;
    paced.paceBaud = settings.baud;
    sim::SimRecorder recorder(config, paced);
    recorder.Start(pty.Master());

    CSysSerialPort port;
    const std::string cfg =
        "PortID=" + pty.SlavePath() + ",Baudrate=" + std::to_string(settings.baud) + ",Framing=8N1";
    if (port.Init(cfg.c_str()) != 0 || port.Open(nullptr) != 0) {
        std::printf("serial port: cannot open %s at %u\n", pty.SlavePath().c_str(), settings.baud);
        return false;
    }
    BenchConnection* conn = BenchConnection::Make(&port);
    // The round trips are skipped when the file failed, but the function does not return here, so
    // the connection and the port are still closed below.
    bool ok = ReceiveFile(*conn, file, settings.baud) && RoundTrips(*conn, "serial, paced:", settings.rounds);
    // Clearing the faults ends the pacing while the recorder keeps running, so the second series
    // uses the same connection and differs in the pacing alone.
    recorder.SetFaults({});
    ok = ok && RoundTrips(*conn, "serial, not paced:", settings.rounds);
    conn->Destroy();
    port.Close();
    return ok;
}

bool TcpFigures(const Settings& settings)
{
    // The listener exists before the port opens, so the connect can complete on this one thread
    // before Accept is called.
    plat::testing::LoopbackListener listener;
    CTCPPort port;
    if (port.Init(("Service=" + std::to_string(listener.Port())).c_str()) != 0 || port.Open("127.0.0.1") != 0) {
        std::printf("tcp port: cannot connect\n");
        return false;
    }
    // Declared before the recorder, so the socket is closed only after the recorder that uses it
    // is gone.
    plat::testing::UniqueFd peer = listener.Accept(5000);
    sim::SimRecorder recorder(sim::RecorderConfig{});
    recorder.Start(peer.Get());
    BenchConnection* conn = BenchConnection::Make(&port);
    const bool ok = RoundTrips(*conn, "loopback TCP:", settings.rounds);
    conn->Destroy();
    port.Close();
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    Settings settings;
    sim::ProgramArgs args("bench_device_link", kUsage, argc, argv);
    while (args.Next()) {
        if (args.Is("--baud")) settings.baud = unsigned(args.Number(1200, 4'000'000));
        else if (args.Is("--file-size")) settings.fileSize = size_t(args.Number(1, 9'999'999));
        else if (args.Is("--rounds")) settings.rounds = int(args.Number(1, 100'000));
        else args.Unknown();
    }
    // Both parts run, so that one failure still shows the other's figures.
    const bool serial = SerialFigures(settings);
    // Each result is stored before the two are combined; calling both functions inside the &&
    // would skip this one after a serial failure.
    const bool tcp = TcpFigures(settings);
    return serial && tcp ? 0 : 1;
}
