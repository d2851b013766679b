/*
 * Puts six kinds of client load on a running server and counts how each fares. Start makes the
 * applications, waits for the alive reports, sets m_start and adds one loop per kind; each loop
 * waits for its own times counted from m_start, does a round and adds the result to m_counts under
 * m_lock. Stop ends the loops before the applications and links they use. The killed clients are
 * child processes that run RunChild and print a line once they are halfway.
 */
#include "SIM/bench/TiedLoad.h"

#include "COMM/jobs/CommRes.h"
#include "PLATFORM/testing/ChildProcess.h"
#include "SIM/bench/CommServerProgram.h"
#include "SIM/bench/RawCaller.h"
#include "SIM/bench/RequestBytes.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <future>

namespace sim {

namespace {

using namespace std::chrono_literals;
using Clock = TiedLoad::Clock;

// The offset of the first round from m_start, and the step from one planned round to the next.
struct Rounds {
    Clock::duration first, every;
};

// Share ids are negative but kept as 16-bit patterns: 0xFFEC is 65516 as a WORD, and the cast to
// int16_t where it is used makes it -20 again.
constexpr WORD kSilentShare = 0xFFEC;   // -20: takes requests, answers none
constexpr WORD kFirstMutual = 0xFFE2;   // -30: answers at once
constexpr WORD kSecondMutual = 0xFFE1;  // -31: asks the first before it answers
constexpr WORD kWriteFirstShare = 0xFFD8;  // -40
// Compared with the measured time once the answer is there, so a late answer counts as failed but
// is still waited for, up to kAnswerTimeoutMs.
constexpr double kAnswerBoundMs = 2000;
constexpr DWORD kAnswerTimeoutMs = 30000;  // an answer that does not come is a failure, not a hang
constexpr unsigned kCallMs = 1000;

constexpr Rounds kSilentRounds{15s, 10s};
constexpr auto kCancelAfter = 3s;  // the request to the silent application is cancelled then
constexpr Rounds kMutualRounds{17s, 10s};
constexpr size_t kSmallBytes = 64;

constexpr Rounds kQuietReaders{20s, 30s};
constexpr int kQuietReaderCalls = 2;
// Far smaller than the 2,000,000 bytes of the echo, so the reply cannot fit into the buffer of a
// client that reads nothing.
constexpr int kQuietReaderBuffer = 4096;
constexpr size_t kQuietReaderRequest = 2000000;  // echoed: as large a reply
constexpr unsigned kRequestWriteMs = 20000;
// Past the server's 60 s for a peer that takes no byte, and the stall's look.
constexpr auto kQuietHeld = 90s;
constexpr auto kLooksEvery = 1s;

constexpr Rounds kLargeCallers{25s, 60s};
constexpr int kLargeCallerCalls = 64;
constexpr size_t kLargeRequest = 8000000;
constexpr auto kLargeHeld = 30s;

constexpr Rounds kWriteFirstRounds{35s, 60s};
constexpr int kWriteFirstCallers = 2;
constexpr size_t kWriteFirstBytes = 16000000;
constexpr DWORD kWriteFirstTimeoutMs = 60000;

constexpr Rounds kKills{28s, 30s};
constexpr size_t kKilledRequest = 8000000;
constexpr int kHalfwayMs = 30000;  // for the child to get halfway
constexpr auto kChildWaits = 60s;  // a child nobody kills ends

double MsSince(Clock::time_point from)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

// Calls held until the server closes them or for long; the counts of both.
struct HeldCalls {
    struct Held {
        RawCaller call;
        Clock::time_point until;
    };
    std::vector<Held> calls;

    void Release(long& closed, long& stayed)
    {
        // Closure is tested before the time, so a call that the server closed just before its end
        // counts as closed, not as stayed. A call leaves the list in either case and is counted
        // once. The counts are added to, so the caller must start them at 0.
        std::erase_if(calls, [&](const Held& h) {
            if (h.call.ClosedByServer()) {
                ++closed;
                return true;
            }
            const bool over = Clock::now() >= h.until;
            stayed += over ? 1 : 0;
            return over;
        });
    }
};

}  // namespace

TiedLoad::TiedLoad(uint16_t port, WORD echoShare, std::string self)
    : m_port(port), m_echoShare(echoShare), m_self(std::move(self))
{
}

TiedLoad::~TiedLoad()
{
    Stop();
}

void TiedLoad::Start()
{
    // The silent application's, X's and Y's.
    for (int k = 0; k < 3; ++k)
        m_links.push_back(CommServerProgram::Link());
    // One link without a connection means no load at all: no application or loop is started, and
    // the counts stay 0.
    for (const auto& link : m_links) {
        if (!link->conn)
            return;
    }
    m_apps.push_back(std::make_unique<RedirEcho>(m_links[0]->conn, kSilentShare, false));
    m_apps.push_back(std::make_unique<RedirEcho>(m_links[1]->conn, kFirstMutual));
    // Y asks X over Y's own link before each answer, so X must answer while its own request to Y
    // is still open.
    m_apps.push_back(std::make_unique<RedirEcho>(m_links[2]->conn, kSecondMutual, true, kFirstMutual));
    m_writeFirst = std::make_unique<WriteFirstApp>(m_port, int16_t(kWriteFirstShare));
    // The shares are known once an alive report on each link was answered.
    for (const auto& link : m_links)
        link->conn->RedirSrv_ReportAliveState();
    // Taken after the alive reports, so that the time spent on making links does not eat into the
    // first offsets, and before the first loop is added, since the loops read it without a lock.
    m_start = Clock::now();
    for (auto loop : {&TiedLoad::SilentAppCallers, &TiedLoad::MutualApps, &TiedLoad::QuietReaders,
                      &TiedLoad::LargeCallers, &TiedLoad::WriteFirstEchoes, &TiedLoad::KilledClients})
        m_loops.Add([this, loop] { (this->*loop)(); });
}

void TiedLoad::Stop()
{
    // The order matters. The loops use the links (MutualApps holds a reference to the connection
    // of m_links[1]), and each RedirEcho thread uses its link's connection until its destructor
    // has joined it. So the loops end first, then the applications, and the links go last.
    m_loops.Stop();
    m_apps.clear();
    m_writeFirst.reset();
    m_links.clear();
}

TiedLoad::Counts TiedLoad::Done() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_counts;
}

const char* TiedLoad::Schedule()
{
    return "  every 10 s (first at 15 s) a client asks an application that never answers, then\n"
           "  the echo, and 3 s later cancels the first request and asks the alive report;\n"
           "  every 10 s (first at 17 s) application X asks application Y, which asks X\n"
           "  before it answers, and X asks the echo meanwhile (these answers within 2 s);\n"
           "  every 30 s (first at 20 s) 2 calls with a 4 KiB receive buffer send one request\n"
           "  for a 2 MB echo, then neither read nor write (the server must close them\n"
           "  within 90 s); every 60 s (first at 25 s) 64 calls each send one 8 MB request to\n"
           "  the echo and read nothing, held 30 s; every 60 s (first at 35 s) 2 clients ask\n"
           "  16 MB echoes of an application that writes each reply before it reads on;\n"
           "  every 30 s (first at 28 s) a client killed (SIGKILL) halfway through an 8 MB\n"
           "  request, and one halfway through reading its 8 MB reply.\n";
}

// Adds at most one failure for each answer, to the counter that failed names: result 0 after 1900
// ms is none, result 0 after 2500 ms is one, and so is an error that also came late. The worst
// time takes in failed answers too.
void TiedLoad::Answered(DWORD result, double ms, long Counts::*failed)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_counts.worstAnswerMs = std::max(m_counts.worstAnswerMs, ms);
    if (result != 0 || ms > kAnswerBoundMs)
        ++(m_counts.*failed);
}

void TiedLoad::SilentAppCallers()
{
    const std::string small(kSmallBytes, 's');
    // The step is added to the planned time, not to the end of the round: a round from 15 s to 19
    // s is followed by one at 25 s, not at 29 s.
    for (auto at = m_start + kSilentRounds.first; WaitUntil(at); at += kSilentRounds.every) {
        // A caller of its own each round, as a program that comes and goes:
        // its stop ends what its cancel did not, before the record goes.
        CEvent ended(false, true);
        CommResTp silent(&ended);
        // Declared last, so that it is destroyed first, while silent and the event it points to
        // still exist.
        const auto link = CommServerProgram::Link(0);
        std::string asking = small;
        if (!link->conn || link->conn->StartSWDevJob(asking.data(), DWORD(asking.size()), silent, kAnswerTimeoutMs,
                                                     nullptr, int16_t(kSilentShare), 0, -1) != 0) {
            // A round that cannot start counts as a failure but not as a round; its 0 ms leaves
            // the worst time as it is.
            Answered(DWORD(-1), 0, &Counts::silentFailed);
            continue;
        }
        CRedirConnection& conn = *link->conn;
        Clock::time_point from = Clock::now();
        // Asked on the same connection while the silent request is still open, so a server that
        // lets one unanswered request hold up the others shows here.
        Answered(AskEcho(conn, small, kAnswerTimeoutMs, m_echoShare), MsSince(from), &Counts::silentFailed);
        // The result is not looked at: when the load stops during this wait, the round still
        // cancels and counts, and the loop's own wait then ends it.
        WaitUntil(Clock::now() + kCancelAfter);
        silent.CancelJob();
        from = Clock::now();
        Answered(conn.RedirSrv_ReportAliveState(), MsSince(from), &Counts::silentFailed);
        // The cancelled request ends at once.
        const bool cancelEnded = ended.Wait(kAnswerTimeoutMs) == WAIT_OBJECT_0;
        // Taken after the last call of Answered, which locks the same non-recursive mutex. One
        // round can add up to 3 failures: the echo, the alive report and the cancel.
        std::lock_guard<std::mutex> guard(m_lock);
        ++m_counts.silentRounds;
        m_counts.silentFailed += cancelEnded ? 0 : 1;
    }
}

void TiedLoad::MutualApps()
{
    CRedirConnection& x = *m_links[1]->conn;
    const std::string small(kSmallBytes, 'm');
    for (auto at = m_start + kMutualRounds.first; WaitUntil(at); at += kMutualRounds.every) {
        // X asks Y, which asks X before it answers; X asks the echo meanwhile.
        const Clock::time_point from = Clock::now();
        // A thread of its own keeps both requests open on x at once. The captured references stay
        // valid because get is called before the round ends.
        auto asked = std::async(std::launch::async, [&] { return AskEcho(x, small, kAnswerTimeoutMs, kSecondMutual); });
        Answered(AskEcho(x, small, kAnswerTimeoutMs, m_echoShare), MsSince(from), &Counts::mutualFailed);
        const DWORD result = asked.get();
        // Measured after the echo has ended as well, so it is an upper bound: an answer after 50
        // ms beside an echo of 300 ms is recorded as about 300 ms.
        Answered(result, MsSince(from), &Counts::mutualFailed);
        std::lock_guard<std::mutex> guard(m_lock);
        ++m_counts.mutualRounds;
    }
}

void TiedLoad::QuietReaders()
{
    const std::string request = LargeRequests(int16_t(m_echoShare), 1, kQuietReaderRequest);
    HeldCalls held;
    auto next = m_start + kQuietReaders.first;
    // Two times run in one loop: tick looks at the held calls each second, and next brings new
    // ones at 20 s, 50 s, 80 s and so on. A call may be held for 90 s, so calls of several rounds
    // can be in the list together.
    for (auto tick = m_start; WaitUntil(tick); tick += kLooksEvery) {
        long made = 0;
        for (; Clock::now() >= next; next += kQuietReaders.every) {
            for (int k = 0; k < kQuietReaderCalls; ++k) {
                RawCaller call(m_port, kCallMs, kQuietReaderBuffer);
                // A call that did not get its whole request out is dropped and appears in no
                // count.
                if (call.Connected() && call.WriteAll(request, kRequestWriteMs)) {
                    held.calls.push_back({std::move(call), Clock::now() + kQuietHeld});
                    ++made;
                }
            }
        }
        long closed = 0, stayed = 0;
        held.Release(closed, stayed);
        std::lock_guard<std::mutex> guard(m_lock);
        m_counts.quietReaders += made;
        m_counts.quietReadersClosed += closed;
        m_counts.quietReadersStayed += stayed;
    }
}

void TiedLoad::LargeCallers()
{
    const std::string request = LargeRequests(int16_t(m_echoShare), 1, kLargeRequest);
    for (auto at = m_start + kLargeCallers.first; WaitUntil(at); at += kLargeCallers.every) {
        // The 64 calls write at the same time, each on its own thread, and share one request that
        // none of them changes.
        std::vector<std::future<std::unique_ptr<RawCaller>>> writing;
        for (int k = 0; k < kLargeCallerCalls; ++k)
            writing.push_back(std::async(std::launch::async, [&] {
                auto call = std::make_unique<RawCaller>(m_port, kCallMs);
                // The result is not looked at: a call that could not write all of its 8 MB in time
                // is still held and counted, as long as it connected.
                call->WriteAll(request, kRequestWriteMs);
                return call;
            }));
        HeldCalls held;
        for (auto& w : writing) {
            std::unique_ptr<RawCaller> call = w.get();
            if (call->Connected())
                held.calls.push_back({std::move(*call), Clock::now() + kLargeHeld});
        }
        const long made = long(held.calls.size());
        long closed = 0, stayed = 0;
        // Taken after the last call got its own end, so no call's end lies later. The look at this
        // time therefore empties the list and ends the loop, unless the load stops first.
        const Clock::time_point until = Clock::now() + kLargeHeld;
        while (!held.calls.empty() && WaitUntil(std::min(until, Clock::now() + kLooksEvery)))
            held.Release(closed, stayed);
        std::lock_guard<std::mutex> guard(m_lock);
        m_counts.largeCallers += made;
        m_counts.largeCallersClosed += closed;
    }
}

void TiedLoad::WriteFirstEchoes()
{
    const std::string data(kWriteFirstBytes, 'w');
    for (auto at = m_start + kWriteFirstRounds.first; WaitUntil(at); at += kWriteFirstRounds.every) {
        // Both clients ask at once, and the application finishes one 16 MB reply before it reads
        // on, so the time of one can include the wait for the other.
        std::vector<std::future<std::pair<DWORD, double>>> echoes;
        for (int k = 0; k < kWriteFirstCallers; ++k)
            echoes.push_back(std::async(std::launch::async, [&] {
                const auto link = CommServerProgram::Link(0);
                // Started once the link is made, so the time covers the echo alone.
                const Clock::time_point from = Clock::now();
                const DWORD result = link->conn ? AskEcho(*link->conn, data, kWriteFirstTimeoutMs, kWriteFirstShare)
                                                : DWORD(-1);
                return std::make_pair(result, MsSince(from));
            }));
        for (auto& e : echoes) {
            const auto [result, ms] = e.get();
            // Locked only after get has returned, so Done is not held up while an echo runs.
            std::lock_guard<std::mutex> guard(m_lock);
            ++m_counts.writeFirstEchoes;
            // A non-zero result alone is a failure here; the bound of 2 s does not apply to these
            // echoes.
            m_counts.writeFirstFailed += result != 0 ? 1 : 0;
            m_counts.writeFirstSlowestMs = std::max(m_counts.writeFirstSlowestMs, ms);
        }
    }
}

void TiedLoad::KilledClients()
{
    for (auto at = m_start + kKills.first; WaitUntil(at); at += kKills.every) {
        for (const bool inRequest : {true, false}) {
            plat::testing::ChildProcess child(m_self,
                                              {kChildSwitch, inRequest ? "request" : "reply", std::to_string(m_port)});
            // The child's line sets the moment of the kill, so it falls within the transfer and
            // not before or after it. Any other line, or none in time, makes this a missed kill,
            // but the child is killed all the same.
            const bool halfway = child.NextLine(kHalfwayMs) == "halfway";
            child.Kill(SIGKILL);
            std::lock_guard<std::mutex> guard(m_lock);
            long& count = !halfway ? m_counts.killsMissed : inRequest ? m_counts.killedInRequest : m_counts.killedInReply;
            ++count;
        }
    }
}

int TiedLoad::RunChild(const std::string& where, uint16_t port, WORD echoShare)
{
    const std::string request = LargeRequests(int16_t(echoShare), 1, kKilledRequest);
    RawCaller call(port, kCallMs);
    const bool inRequest = where == "request";
    // Half of the request is a little over 4,000,000 bytes, since the heads of its parts count
    // too. For the reply, the whole request is sent and 4,000,000 bytes are read, which leaves the
    // other half outstanding.
    const bool halfway = call.Connected() &&
                         (inRequest ? call.WriteAll(std::string_view(request).substr(0, request.size() / 2),
                                                    kRequestWriteMs)
                                    : call.WriteAll(request, kRequestWriteMs) &&
                                          call.Read(kKilledRequest / 2, kRequestWriteMs) == kKilledRequest / 2);
    if (!halfway)
        return 1;
    std::printf("halfway\n");
    // Output that does not go to a terminal is normally held in a buffer; without the flush the
    // parent would not see the line before its wait ran out.
    std::fflush(stdout);
    std::this_thread::sleep_for(kChildWaits);  // until the parent kills it
    return 0;
}

}  // namespace sim
