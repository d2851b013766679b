#include "SIM/bench/BoundAbuse.h"

#include "COMM/redirector/RPCPacket.h"
#include "SIM/bench/CommServerProgram.h"
#include "SIM/bench/RawCaller.h"
#include "SIM/bench/RequestBytes.h"

#include <algorithm>

namespace sim {

namespace {

using namespace std::chrono_literals;
using Clock = BoundAbuse::Clock;

constexpr WORD kNeverAnswers = 0xFFCE;  // -50: takes requests, answers none
constexpr unsigned kDialMs = 1000;
constexpr unsigned kWriteMs = 30000;
constexpr DWORD kServedTimeoutMs = 30000;  // an answer that does not come is a failure, not a hang
constexpr double kServedBoundMs = 2000;
constexpr auto kServedEvery = 20ms;
constexpr size_t kServedBytes = 1000;  // past the size of the packets counted apart

struct KindTime {
    const char* name;
    Clock::duration from, length;
};

// One after the other, between the soak's own kinds; the first two past the
// server's 60 s for a call silent inside a packet.
constexpr KindTime kWindows[] = {
    {"trickled 256 MiB announcement", 20s, 70s},
    {"stalled upload (1 MB of 100 MB)", 95s, 70s},
    {"restarted first parts", 170s, 50s},
    {"hang-ups on a silent application", 225s, 60s},
};

constexpr DWORD kRequestDataLengthAt = 20;
constexpr size_t kTrickleFirstData = 2994;  // a first part of 3,018 bytes
constexpr DWORD kTrickleAnnounced = DWORD(CRPCPacket::kMaxPacketSize - CRPCPacket::kRequestHeadSize);
constexpr auto kTrickleEvery = 20s;
constexpr size_t kUploadSent = 1000000;
constexpr DWORD kUploadAnnounced = 100000000;
constexpr int kRestartedRequests = 300;  // past an application's bound of 256
constexpr size_t kRestartedBytes = 64 << 10;
constexpr int kHangUpRequests = 250;
constexpr auto kHangUpEvery = 100ms;

void Patch32(std::string& bytes, size_t at, DWORD value)
{
    for (int k = 0; k < 4; ++k)
        bytes[at + size_t(k)] = char(value >> (8 * k));
}

// A request whose first part announces more data than follows.
std::string Announcing(int target, size_t sent, DWORD announced)
{
    std::string bytes = LargeRequests(target, 1, sent);
    bytes[1] = char(bytes[1] | RPCPacketTp::kFirstPart);
    Patch32(bytes, kRequestDataLengthAt, announced);
    return bytes;
}

// A following part of the packet of the first part.
std::string FollowingPart(const std::string& first)
{
    std::string part{char(kRPCRequest), char(first[1] & ~RPCPacketTp::kFirstPart), 0, 0, 0, 0};
    Patch32(part, 2, CRPCPacket::kMaxPartSlice);
    return part + std::string(CRPCPacket::kMaxPartSlice, 't');
}

// The results of the whole replies in bytes, from their start; the bytes
// of a reply not yet whole stay.
std::vector<DWORD> TakeResults(std::string& bytes)
{
    std::vector<DWORD> results;
    size_t at = 0;
    for (;;) {
        if (bytes.size() - at < RPCPacketTp::kSize)
            break;
        const auto byte = [&](size_t k) { return DWORD(static_cast<unsigned char>(bytes[at + k])); };
        const DWORD length = byte(2) | byte(3) << 8 | byte(4) << 16 | byte(5) << 24;
        if (bytes.size() - at - RPCPacketTp::kSize < length)
            break;
        if (byte(0) == kRPCReply && (byte(1) & RPCPacketTp::kFirstPart) && length >= 4)
            results.push_back(byte(6) | byte(7) << 8 | byte(8) << 16 | byte(9) << 24);
        at += RPCPacketTp::kSize + length;
    }
    bytes.erase(0, at);
    return results;
}

}  // namespace

BoundAbuse::BoundAbuse(uint16_t port, WORD echoShare) : m_port(port), m_echoShare(echoShare)
{
    for (const KindTime& w : kWindows)
        m_kinds.push_back({w.name});
}

BoundAbuse::~BoundAbuse()
{
    Stop();
}

void BoundAbuse::Start()
{
    m_silentLink = CommServerProgram::Link();
    m_servedLink = CommServerProgram::Link();
    if (!m_silentLink->conn || !m_servedLink->conn)
        return;
    m_silent = std::make_unique<RedirEcho>(m_silentLink->conn, kNeverAnswers, false);
    m_silentLink->conn->RedirSrv_ReportAliveState();  // the share is registered once this is answered
    m_start = Clock::now();
    m_loops.Add([this] { Run(); });
    m_loops.Add([this] { Serve(); });
}

void BoundAbuse::Stop()
{
    m_loops.Stop();
    m_silent.reset();
    m_silentLink.reset();
    m_servedLink.reset();
}

std::vector<BoundAbuse::Kind> BoundAbuse::Done() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_kinds;
}

const char* BoundAbuse::Schedule()
{
    return "  at 20 s for 70 s a call sends a 3,018-byte first part of a request announcing\n"
           "  256 MiB to the echo and then one byte every 20 s; at 95 s for 70 s a call sends\n"
           "  1 MB of a 100 MB request to the echo and falls silent; at 170 s for 50 s a call\n"
           "  puts 300 requests of 64 KiB at an application that never answers, each first part\n"
           "  restarting an unfinished one; at 225 s for 60 s every 100 ms a call puts 250\n"
           "  requests at that application and hangs up. Throughout the load another caller\n"
           "  asks a 1,000-byte echo and the alive report in turn every 20 ms; while a kind\n"
           "  runs, each must be answered within 2 s.\n";
}

void BoundAbuse::Run()
{
    using Step = void (BoundAbuse::*)(Clock::time_point, size_t);
    const Step kinds[] = {&BoundAbuse::Trickle, &BoundAbuse::StalledUpload, &BoundAbuse::RestartedFirstParts,
                          &BoundAbuse::HangUps};
    for (size_t k = 0; k < std::size(kinds); ++k) {
        if (!WaitUntil(m_start + kWindows[k].from))
            return;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_kinds[k].ran = true;
            m_running = k + 1;
        }
        const Clock::time_point until = m_start + kWindows[k].from + kWindows[k].length;
        (this->*kinds[k])(until, k);
        WaitUntil(until);
        std::lock_guard<std::mutex> guard(m_lock);
        m_running = 0;
    }
}

void BoundAbuse::Serve()
{
    CRedirConnection& conn = *m_servedLink->conn;
    const std::string data(kServedBytes, 'e');
    for (bool echo = true; WaitUntil(Clock::now() + kServedEvery); echo = !echo) {
        size_t running = 0;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            running = m_running;
        }
        const Clock::time_point from = Clock::now();
        const DWORD result =
            echo ? AskEcho(conn, data, kServedTimeoutMs, m_echoShare) : conn.RedirSrv_ReportAliveState();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - from).count();
        std::lock_guard<std::mutex> guard(m_lock);
        if (running == 0 || running != m_running)
            continue;
        Kind& k = m_kinds[running - 1];
        ++k.served;
        k.servedFailed += result != 0 || ms > kServedBoundMs ? 1 : 0;
        if (k.servedFirstFailure == 0)
            k.servedFirstFailure = result;
        k.servedWorstMs = std::max(k.servedWorstMs, ms);
    }
}

void BoundAbuse::Trickle(Clock::time_point until, size_t kind)
{
    const std::string first = Announcing(int16_t(m_echoShare), kTrickleFirstData, kTrickleAnnounced);
    const std::string following = FollowingPart(first);
    RawCaller call(m_port, kDialMs);
    call.WriteAll(first, kWriteMs);
    for (size_t at = 0; !call.ClosedByServer() && at < following.size() &&
                        WaitUntil(std::min(until, Clock::now() + kTrickleEvery)) && Clock::now() < until;
         ++at)
        call.WriteSome(std::string_view(following).substr(at, 1));
    std::lock_guard<std::mutex> guard(m_lock);
    m_kinds[kind].hostileClosed = call.ClosedByServer();
}

void BoundAbuse::StalledUpload(Clock::time_point until, size_t kind)
{
    const std::string upload = Announcing(int16_t(m_echoShare), kUploadSent, kUploadAnnounced).substr(0, kUploadSent);
    RawCaller call(m_port, kDialMs);
    call.WriteAll(upload, kWriteMs);
    const bool closed = HeldUntilClosed(call, until);
    std::lock_guard<std::mutex> guard(m_lock);
    m_kinds[kind].hostileClosed = closed;
}

bool BoundAbuse::HeldUntilClosed(const RawCaller& call, Clock::time_point until)
{
    for (;;) {
        if (call.ClosedByServer())
            return true;
        if (Clock::now() >= until || !WaitUntil(std::min(until, Clock::now() + 1s)))
            return call.ClosedByServer();
    }
}

void BoundAbuse::RestartedFirstParts(Clock::time_point until, size_t kind)
{
    RawCaller call(m_port, kDialMs);
    std::string replies;
    long sent = 0, refused = 0;
    const auto read = [&](unsigned ms) {
        replies += call.Take(1 << 20, ms);
        for (DWORD result : TakeResults(replies))
            refused += result != 0 ? 1 : 0;
    };
    // A server that takes no more of them, or closed the call, ends the sending.
    bool taken = true;
    for (int k = 0; k < kRestartedRequests && taken && Clock::now() < until; ++k) {
        const std::string request = LargeRequests(int16_t(kNeverAnswers), 1, kRestartedBytes);
        const std::string unfinished = request.substr(0, RPCPacketTp::kSize + CRPCPacket::kMaxPartSlice);
        taken = call.WriteAll(unfinished + request, kWriteMs);
        sent += taken ? 1 : 0;
        read(0);
    }
    while (!call.ClosedByServer() && Clock::now() < until && WaitUntil(Clock::now()))
        read(1000);
    std::lock_guard<std::mutex> guard(m_lock);
    Kind& k = m_kinds[kind];
    k.hostileRequests = sent;
    k.hostileRefused = refused;
    k.hostileClosed = call.ClosedByServer();
}

void BoundAbuse::HangUps(Clock::time_point until, size_t kind)
{
    const std::string requests = LargeRequests(int16_t(kNeverAnswers), kHangUpRequests, 64);
    long sent = 0;
    for (auto at = Clock::now(); at < until && WaitUntil(at); at += kHangUpEvery) {
        RawCaller call(m_port, kDialMs);
        if (call.Connected() && call.WriteAll(requests, kWriteMs))
            sent += kHangUpRequests;
    }
    std::lock_guard<std::mutex> guard(m_lock);
    m_kinds[kind].hostileRequests = sent;
}

}  // namespace sim
