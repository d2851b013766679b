/*
 * Runs seven loops of misbehaving calls against a loopback port, each on its own thread and timed
 * from one start. The loops for stalled and unread calls keep a list of held calls and look at it
 * every 250 ms; the flood loops open a time window, make their calls, run the new-client check and
 * close the window. Counts and windows are shared under one lock that is not held during socket
 * work, so Done and DuringFlood can be asked while the load runs.
 */
#include "SIM/bench/HostileLoad.h"

#include "COMM/redirector/RPCPacket.h"
#include "SIM/bench/RawCaller.h"
#include "SIM/bench/RequestBytes.h"

#include <algorithm>
#include <random>

namespace sim {

namespace {

using namespace std::chrono_literals;
using Clock = HostileLoad::Clock;

struct Period {
    Clock::duration first, every;
};

constexpr Period kResets{5s, 20s};
constexpr auto kResetBurst = 2s;
constexpr Period kHalfPackets{2s, 15s};
constexpr int kHalfPacketCalls = 20;
constexpr size_t kHalfPacketBytes = 10;  // the packet head and a little of what follows
constexpr Period kNeverReaders{8s, 20s};
constexpr int kNeverReaderCalls = 2;
constexpr int kNeverReaderBuffer = 4096;  // a receive buffer that a few replies fill
constexpr size_t kWrittenPerLook = 1 << 20;  // requests as fast as the line takes them, within a bound
constexpr Period kGarbage{1s, 5s};
constexpr int kGarbageCalls = 5;
constexpr size_t kGarbageBytes = 4096;
// Between the new-client checks of a soak (every 30 s from its start), and
// apart from each other.
constexpr Period kFloods{40s, 60s};
constexpr Period kIdleFloods{10s, 60s};
constexpr unsigned kAnswerMs = 2000;  // for an idle call's answer
constexpr auto kIdleFloodMaking = 20s;  // a server that answers no call is not called for hours
constexpr auto kFloodHeld = 5s;
// Past the server's 60 s waits for a call silent inside a packet and for one
// that takes no reply byte: the server should have closed such a call by then.
constexpr auto kHeld = 90s;
constexpr unsigned kConnectMs = 1000;
constexpr auto kLookEvery = 250ms;  // held calls are looked at and written to
constexpr int kBurstRequests = 64;
constexpr Period kLargePipeliners{12s, 20s};
constexpr int kLargeRequests = 64;
constexpr size_t kLargeRequestBytes = 1 << 20;  // each echoed: as large a reply

struct HeldCall {
    RawCaller call;
    Clock::time_point until;
};

// Drops the calls the server closed and those held long enough; the count of
// the first.
long Release(std::vector<HeldCall>& held)
{
    long closed = 0;
    // A call that is both closed and past its time counts as closed, since that test comes first.
    // Erasing a call destroys it, which closes its socket.
    std::erase_if(held, [&](const HeldCall& h) {
        if (h.call.ClosedByServer()) {
            ++closed;
            return true;
        }
        return Clock::now() >= h.until;
    });
    return closed;
}

}  // namespace

HostileLoad::HostileLoad(uint16_t port, FloodSize floodCalls, int echoTarget, NewClientCheck check)
    : m_port(port),
      m_floodCalls(std::move(floodCalls)),
      m_check(std::move(check)),
      m_burst(AliveRequests(kBurstRequests)),
      m_largeRequests(LargeRequests(echoTarget, kLargeRequests, kLargeRequestBytes))
{
}

void HostileLoad::Start()
{
    // Set before the threads exist, because the loops read it without the lock to place their
    // rounds.
    m_start = Clock::now();
    for (auto loop : {&HostileLoad::Resets, &HostileLoad::HalfPackets, &HostileLoad::NeverReaders,
                      &HostileLoad::LargePipeliners, &HostileLoad::Garbage, &HostileLoad::Floods,
                      &HostileLoad::IdleFloods})
        m_loops.Add([this, loop] { (this->*loop)(); });
}

HostileLoad::~HostileLoad()
{
    Stop();
}

void HostileLoad::Stop()
{
    m_loops.Stop();
}

bool HostileLoad::DuringFlood(Clock::time_point from, Clock::time_point to) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Two spans overlap when each begins before the other ends: a flood from 40 s to 46 s touches
    // a request from 45 s to 50 s, but not one from 47 s to 50 s. A flood still open ends at the
    // maximum time, so it matches whatever ends after its begin.
    return std::any_of(m_floods.begin(), m_floods.end(), [&](const Window& w) { return w.from <= to && w.to >= from; });
}

HostileLoad::Counts HostileLoad::Done() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_counts;
}

const char* HostileLoad::Schedule()
{
    return "  from the start, every 20 s (first at 5 s) 2 s of connects closed with a reset;\n"
           "  every 15 s (first at 2 s) 20 calls that send 10 bytes of a request, then nothing;\n"
           "  every 20 s (first at 8 s) 2 calls with a 4 KiB receive buffer that send requests\n"
           "  without end and read nothing; every 20 s (first at 12 s) 2 such calls that send\n"
           "  64 requests of 1 MiB each to the echoing application, again and again (these three\n"
           "  kinds held 90 s unless the server closes them);\n"
           "  every 5 s (first at 1 s) 5 calls of 4 KiB of random bytes; every 60 s (first at\n"
           "  40 s) a descriptor flood: silent connects, a quarter more than the server's free\n"
           "  descriptors hold, held open for 5 s; every 60 s (first at 10 s) a flood of as\n"
           "  many calls that each ask the alive report, read its answer and stay silent,\n"
           "  held 5 s (made for 20 s at most). Inside each flood\n"
           "  a new client connects and asks the alive report.\n";
}

void HostileLoad::Resets()
{
    // The next time is counted from the planned one, so rounds stay at 5 s, 25 s, 45 s and the
    // length of a burst does not shift them.
    for (auto at = m_start + kResets.first; WaitUntil(at); at += kResets.every) {
        long resets = 0;
        // WaitUntil with the present time does not wait; it only asks whether the load stops, so a
        // burst ends early on Stop.
        for (const auto end = Clock::now() + kResetBurst; Clock::now() < end && WaitUntil(Clock::now());) {
            RawCaller call(m_port, kConnectMs);
            if (call.Connected()) {
                call.Reset();
                ++resets;
            }
        }
        std::lock_guard<std::mutex> guard(m_lock);
        m_counts.resets += resets;
    }
}

void HostileLoad::HalfPackets()
{
    const std::string head = m_burst.substr(0, kHalfPacketBytes);
    std::vector<HeldCall> held;
    auto next = m_start + kHalfPackets.first;
    for (auto tick = m_start; WaitUntil(tick); tick += kLookEvery) {
        long opened = 0;
        // Looks come every 250 ms but rounds only every 15 s: this opens the rounds that have come
        // due, and a late look catches up on those it missed.
        for (; Clock::now() >= next; next += kHalfPackets.every) {
            for (int k = 0; k < kHalfPacketCalls; ++k) {
                RawCaller call(m_port, kConnectMs);
                // Only a call that got all 10 bytes out is held; otherwise it closes at the end of
                // this pass.
                if (call.Connected() && call.WriteSome(head) == head.size()) {
                    held.push_back({std::move(call), Clock::now() + kHeld});
                    ++opened;
                }
            }
        }
        const long closed = Release(held);
        std::lock_guard<std::mutex> guard(m_lock);
        m_counts.halfPackets += opened;
        m_counts.halfPacketsClosed += closed;
    }
}

void HostileLoad::NeverReaders()
{
    Unread(kNeverReaders.first, kNeverReaders.every, m_burst, &Counts::neverReaders, &Counts::neverReadersClosed);
}

void HostileLoad::LargePipeliners()
{
    Unread(kLargePipeliners.first, kLargePipeliners.every, m_largeRequests, &Counts::largePipeliners,
           &Counts::largePipelinersClosed);
}

// The member pointers choose which pair of counters a kind adds to. Nothing in here may read from
// the calls: their full receive buffers are what keeps the server's replies from leaving.
void HostileLoad::Unread(Clock::duration first, Clock::duration every, const std::string& bytes,
                         long Counts::*opened, long Counts::*closed)
{
    std::vector<HeldCall> held;
    auto next = m_start + first;
    for (auto tick = m_start; WaitUntil(tick); tick += kLookEvery) {
        long made = 0;
        for (; Clock::now() >= next; next += every) {
            for (int k = 0; k < kNeverReaderCalls; ++k) {
                RawCaller call(m_port, kConnectMs, kNeverReaderBuffer);
                if (call.Connected()) {
                    held.push_back({std::move(call), Clock::now() + kHeld});
                    ++made;
                }
            }
        }
        for (HeldCall& h : held) {
            // n starts at 1 only to enter the loop. A write of 0 bytes ends the turn, and so does
            // the 1 MiB bound, without which a server that keeps reading could hold the loop here,
            // away from its other calls and the stop check.
            for (size_t written = 0, n = 1; n != 0 && written < kWrittenPerLook; written += n)
                n = h.call.WriteRepeated(bytes);
        }
        const long gone = Release(held);
        std::lock_guard<std::mutex> guard(m_lock);
        m_counts.*opened += made;
        m_counts.*closed += gone;
    }
}

void HostileLoad::Garbage()
{
    // A fixed seed gives the same bytes in each run.
    std::mt19937 random(54);
    std::vector<RawCaller> calls;  // each held until the next round
    for (auto at = m_start + kGarbage.first; WaitUntil(at); at += kGarbage.every) {
        calls.clear();
        for (int k = 0; k < kGarbageCalls; ++k) {
            RawCaller call(m_port, kConnectMs);
            std::string bytes(kGarbageBytes, '\0');
            for (char& c : bytes)
                c = char(random());
            if (call.Connected() && call.WriteSome(bytes) != 0)
                calls.push_back(std::move(call));
        }
        std::lock_guard<std::mutex> guard(m_lock);
        m_counts.garbage += long(calls.size());
    }
}

void HostileLoad::Floods()
{
    for (auto at = m_start + kFloods.first; WaitUntil(at); at += kFloods.every) {
        const size_t window = OpenFloodWindow();
        std::vector<RawCaller> calls;
        for (int k = 0, count = m_floodCalls(); k < count; ++k) {
            // With a wait of 0 the connect may still be under way, and such calls count in the
            // flood too.
            RawCaller call(m_port, 0);
            if (call.Connected())
                calls.push_back(std::move(call));
        }
        HoldFlood(window);
        std::lock_guard<std::mutex> guard(m_lock);
        ++m_counts.floods;
        m_counts.floodCalls += long(calls.size());
    }
}

void HostileLoad::IdleFloods()
{
    const std::string request = AliveRequests(1);
    for (auto at = m_start + kIdleFloods.first; WaitUntil(at); at += kIdleFloods.every) {
        const size_t window = OpenFloodWindow();
        std::vector<RawCaller> calls;
        long unanswered = 0;
        // A call may cost 1 s to connect and 2 s for its answer, so 100 unanswered calls could
        // take 5 minutes; past this time the flood goes on with the calls it has.
        const Clock::time_point madeBy = Clock::now() + kIdleFloodMaking;
        for (int k = 0, count = m_floodCalls(); k < count && Clock::now() < madeBy && WaitUntil(Clock::now()); ++k) {
            RawCaller call(m_port, kConnectMs);
            if (!call.Connected() || call.WriteSome(request) != request.size())
                continue;
            // The answer's head: the reply packet's and its own.
            if (call.Read(CRPCPacket::kReplyHeadSize, kAnswerMs) != CRPCPacket::kReplyHeadSize)
                ++unanswered;
            // An unanswered call is held as well, so it counts in both figures.
            calls.push_back(std::move(call));
        }
        HoldFlood(window);
        std::lock_guard<std::mutex> guard(m_lock);
        ++m_counts.idleFloods;
        m_counts.idleFloodCalls += long(calls.size());
        m_counts.idleUnanswered += unanswered;
    }
}

size_t HostileLoad::OpenFloodWindow()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_floods.push_back({Clock::now(), Clock::time_point::max()});
    // An index and not a reference: both flood loops add windows, and a growing vector moves its
    // elements.
    return m_floods.size() - 1;
}

void HostileLoad::HoldFlood(size_t window)
{
    // Taken before the check, so the check's time is part of the 5 s: a check of 3 s leaves 2 s to
    // wait, one of 7 s none.
    const Clock::time_point until = Clock::now() + kFloodHeld;
    double ms = 0;
    // Runs without the lock, as it can take long and DuringFlood needs the lock meanwhile.
    const bool answered = m_check(ms);
    // The result is not needed: on a stop the wait ends early and the flood is still recorded.
    WaitUntil(until);
    std::lock_guard<std::mutex> guard(m_lock);
    m_floods[window].to = Clock::now();
    ++m_counts.floodChecks;
    m_counts.floodChecksFailed += answered ? 0 : 1;
    m_counts.floodWorstMs = std::max(m_counts.floodWorstMs, ms);
}

}  // namespace sim
