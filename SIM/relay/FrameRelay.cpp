/*
 * Passes bytes between two lines and applies faults to the redirector frames among them. Each
 * direction has a thread in Pump, which gathers bytes, cuts frames with FrameSize and hands them
 * to Pass; bytes that form no frame are written on directly. The directions share the faults, the
 * random generator and the counts under m_lock, while the buffer and the held frame belong to one
 * thread.
 */
#include "SIM/relay/FrameRelay.h"

#include "SIM/peer/LineServer.h"

#include <bit>
#include <cerrno>
#include <chrono>
#include <unistd.h>

namespace sim {

namespace {

constexpr char kStart = 0x02;
constexpr int kIdleWaitMs = 20;
constexpr size_t kLongestFrame = 4 + 87000;

// Three bytes are packed into four characters, and a remainder of one or two takes one more than
// itself: 7 bytes become 8 + 2 = 10.
int AsciiSize(int n) { return n / 3 * 4 + (n % 3 ? n % 3 + 1 : 0); }

// Byte k (0 or 1) of a packed group {head, c0, c1, c2}.
int Unpacked(const std::string& b, size_t group, int k)
{
    const int head = static_cast<unsigned char>(b[group]);
    const int low = static_cast<unsigned char>(b[group + 1 + k]);
    // The head carries the top two bits of each byte, bits 4-5 for byte 0 and bits 2-3 for byte 1.
    // Head 0x90 with c0 0x85 gives 1 << 6 | 5 = 69.
    return ((head >> (4 - 2 * k)) & 3) << 6 | (low & 0x3F);
}

}  // namespace

long FrameSize(const std::string& b)
{
    if (b.empty() || b[0] != kStart)
        return -1;
    if (b.size() < 2)
        return 0;
    const unsigned flags = static_cast<unsigned char>(b[1]);
    // Each property is stored in three bits and decided by majority, so one flipped bit does not
    // change how the frame is read.
    const bool ascii = std::popcount(flags & 7) >= 2;
    const bool shortForm = std::popcount((flags >> 3) & 7) >= 2;
    long n = 0;
    if (ascii) {
        // Link bytes A-C are the first group; the length starts the second.
        if (b.size() < 11)
            return 0;
        n = Unpacked(b, 7, 0) | (shortForm ? 0 : Unpacked(b, 7, 1) << 8);
        return 4 + AsciiSize(int(n) + 7);
    }
    // Waiting for eight bytes holds up no short frame, as the smallest binary frame has eleven.
    if (b.size() < 8)
        return 0;
    // The low byte comes first: 0x10, 0x01 is 272 in the long form, a frame of 283 bytes; the
    // short form reads only 0x10 and gives 27.
    n = static_cast<unsigned char>(b[6]) | (shortForm ? 0 : static_cast<unsigned char>(b[7]) << 8);
    return n + 11;
}

struct FrameRelay::Direction {
    int from;
    int to;
    std::string buffer;
    std::string held;          // a frame held back to be reordered
};

FrameRelay::FrameRelay(int fdA, int fdB, RelayFaults faults) : m_faults(faults), m_random(faults.seed)
{
    // The threads are the last members, so lock, faults, generator and stop event exist before a
    // pump uses them.
    m_ab = std::thread([this, fdA, fdB] { Pump(fdA, fdB); });
    m_ba = std::thread([this, fdA, fdB] { Pump(fdB, fdA); });
}

FrameRelay::~FrameRelay()
{
    // One event ends both pumps; they must be joined before the members they use go away.
    m_stop.SetEvent();
    m_ab.join();
    m_ba.join();
}

void FrameRelay::SetFaults(const RelayFaults& faults)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_faults = faults;
    // Seeding again restarts the sequence of draws, also when the seed is unchanged.
    m_random.seed(faults.seed);
}

FrameRelay::Counts FrameRelay::Stats()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_counts;
}

void FrameRelay::Write(Direction& d, const std::string& bytes)
{
    Pacing pacing;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Read for each write, so a new rate counts from the next write on.
        pacing.baud = m_faults.paceBaud;
    }
    Line(d.to, m_stop).Write(bytes, pacing);
}

void FrameRelay::Pass(Direction& d, std::string frame)
{
    bool drop, duplicate, corrupt, reorder, delay;
    int delayMs;
    size_t flipAt = 0;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        std::uniform_real_distribution<double> chance(0, 1);
        ++m_counts.frames;
        // The chances are drawn together, even for a frame that is dropped, so that one fault
        // striking does not shift the draws of later frames. Only cut skips a draw.
        drop = m_faults.cut || chance(m_random) < m_faults.drop;
        duplicate = chance(m_random) < m_faults.duplicate;
        corrupt = chance(m_random) < m_faults.corrupt;
        reorder = chance(m_random) < m_faults.reorder;
        delay = chance(m_random) < m_faults.delay;
        delayMs = m_faults.delayMs;
        // Falls between 1 and size - 2, so the start and end bytes stay intact. FrameSize reports
        // no frame under 11 bytes, which keeps the divisor above zero.
        flipAt = 1 + m_random() % (frame.size() - 2);
        m_counts.dropped += drop;
        if (!drop) {
            m_counts.duplicated += duplicate;
            m_counts.corrupted += corrupt;
            m_counts.reordered += reorder && d.held.empty();
            m_counts.delayed += delay;
        }
    }
    if (drop)
        return;
    if (corrupt)
        frame[flipAt] = char(frame[flipAt] ^ 0x10);
    // Sleeps without the lock, so the other direction keeps running.
    if (delay)
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    // Only one frame is held at a time. It goes out after the next frame that gets through, or
    // from Pump when the line falls idle.
    if (reorder && d.held.empty()) {
        d.held = frame;
        return;
    }
    Write(d, frame);
    if (duplicate)
        Write(d, frame);
    if (!d.held.empty()) {
        Write(d, d.held);
        d.held.clear();
    }
}

void FrameRelay::Pump(int from, int to)
{
    Direction d{from, to, {}, {}};
    char chunk[4096];
    for (;;) {
        plat::WaitFd fd{from, plat::kFdReadable, 0};
        CEvent* events[] = {&m_stop};
        const uint32_t which = plat::WaitForAny(events, std::span(&fd, 1), kIdleWaitMs);
        if (which == WAIT_OBJECT_0)
            return;
        if (which == WAIT_TIMEOUT) {
            if (!d.held.empty()) {  // nothing came to reorder it with
                Write(d, d.held);
                d.held.clear();
            }
            continue;
        }
        const ssize_t n = ::read(from, chunk, sizeof chunk);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            return;
        d.buffer.append(chunk, size_t(n));
        while (!d.buffer.empty()) {
            if (d.buffer[0] != kStart) {
                // Without a further start byte next is npos, and the whole buffer is passed on and
                // emptied.
                const size_t next = d.buffer.find(kStart);
                Write(d, d.buffer.substr(0, next));
                d.buffer.erase(0, next);
                continue;
            }
            const long size = FrameSize(d.buffer);
            // A size beyond the limit means the start byte was ordinary data. Passing that byte
            // alone lets the search go on behind it instead of waiting for a huge frame.
            if (size < 0 || size_t(size) > kLongestFrame) {
                Write(d, d.buffer.substr(0, 1));
                d.buffer.erase(0, 1);
                continue;
            }
            if (size == 0 || d.buffer.size() < size_t(size))
                break;
            std::string frame = d.buffer.substr(0, size_t(size));
            d.buffer.erase(0, size_t(size));
            Pass(d, std::move(frame));
        }
    }
}

}  // namespace sim
