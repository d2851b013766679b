#include "SIM/peer/LineServer.h"

#include "PLATFORM/testing/FdIo.h"

#include <algorithm>
#include <cerrno>

namespace sim {

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t kPollMs = 100;
constexpr uint32_t kHungUpRetryMs = 20;
// A paced line writes small pieces, each when its time has come.
constexpr size_t kPacedPiece = 16;

// Waits until fd takes bytes or stop is set; false when stopped.
bool WaitWritable(int fd, CEvent& stop)
{
    CEvent* events[] = {&stop};
    plat::WaitFd out{fd, plat::kFdWritable, 0};
    return plat::WaitForAny(events, std::span(&out, 1), kPollMs) != WAIT_OBJECT_0;
}

}  // namespace

Clock::duration LineTime(size_t bytes, unsigned baud)
{
    return std::chrono::microseconds(uint64_t(bytes) * 10'000'000 / baud);
}

bool Line::SleepUntil(Clock::time_point t)
{
    // Whole milliseconds on the stop event, the rest to the microsecond, so
    // that a paced line keeps its rate.
    const auto wholeMs = std::chrono::floor<std::chrono::milliseconds>(t - Clock::now()).count();
    if (wholeMs > 0 && m_stop.Wait(uint32_t(wholeMs)) == WAIT_OBJECT_0)
        return false;
    std::this_thread::sleep_until(t);
    return !Stopped();
}

bool Line::Write(const std::string& bytes, const Pacing& pacing)
{
    const size_t chunk = pacing.chunkSize ? pacing.chunkSize : std::max<size_t>(bytes.size(), 1);
    auto lineStart = Clock::now();
    size_t paced = 0;  // bytes written since lineStart
    for (size_t at = 0; at < bytes.size(); at += chunk) {
        if (at > 0 && pacing.chunkGapMs) {
            if (m_stop.Wait(uint32_t(pacing.chunkGapMs)) == WAIT_OBJECT_0)
                return false;
            lineStart = Clock::now();
            paced = 0;
        }
        const size_t end = std::min(bytes.size(), at + chunk);
        for (size_t done = at; done < end;) {
            size_t n = end - done;
            if (pacing.baud) {
                n = std::min(n, kPacedPiece);
                if (!SleepUntil(lineStart + LineTime(paced, pacing.baud)))
                    return false;
            }
            const long w = plat::testing::WriteSome(m_fd, bytes.data() + done, n);
            if (w == -EAGAIN || w == -EINTR) {
                if (!WaitWritable(m_fd, m_stop))
                    return false;
                continue;
            }
            if (w < 0)
                return false;
            done += size_t(w);
            paced += size_t(w);
        }
        // The last piece still takes its line time before the line is free.
        if (pacing.baud && !SleepUntil(lineStart + LineTime(paced, pacing.baud)))
            return false;
    }
    return true;
}

void ServeLine(int fd, CEvent& stop, const LineHandler& handler)
{
    Line line(fd, stop);
    for (;;) {
        CEvent* events[] = {&stop};
        plat::WaitFd in{fd, plat::kFdReadable, 0};
        const uint32_t r = plat::WaitForAny(events, std::span(&in, 1), kPollMs);
        if (r == WAIT_OBJECT_0 || r == WAIT_FAILED)
            return;
        if (r == WAIT_TIMEOUT)
            continue;
        char buf[4096];
        const long n = plat::testing::ReadSome(fd, buf, sizeof buf);
        if (n == 0)
            return;
        if (n == -EAGAIN || n == -EINTR)
            continue;
        if (n == -EIO) {  // a pseudo-terminal whose other side is closed for now
            if (stop.Wait(kHungUpRetryMs) == WAIT_OBJECT_0)
                return;
            continue;
        }
        if (n < 0 || !handler(line, buf, size_t(n)))
            return;
    }
}

void LineServer::Start(int fd, LineHandler handler)
{
    Stop();
    m_stop.ResetEvent();
    m_running = true;
    m_thread = std::thread([this, fd, handler = std::move(handler)] {
        ServeLine(fd, m_stop, handler);
        m_running = false;
    });
}

void LineServer::Stop()
{
    m_stop.SetEvent();
    if (m_thread.joinable())
        m_thread.join();
}

}  // namespace sim
