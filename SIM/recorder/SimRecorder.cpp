#include "SIM/recorder/SimRecorder.h"

#include "SIM/recorder/SimTelegram.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <unistd.h>

namespace sim {

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t kPollMs = 100;
constexpr size_t kPacedPiece = 16;
const std::string kGarbage = "\x55\xAA#";

// The time n bytes take on a line of baud bits per second (10 bits a byte).
Clock::duration LineTime(size_t bytes, unsigned baud)
{
    return std::chrono::microseconds(uint64_t(bytes) * 10'000'000 / baud);
}

void SleepUntil(Clock::time_point t, CEvent& stop)
{
    const auto now = Clock::now();
    if (t > now)
        stop.Wait(uint32_t(std::chrono::ceil<std::chrono::milliseconds>(t - now).count()));
}

}  // namespace

SimRecorder::SimRecorder(RecorderConfig config, RecorderFaults faults)
    : m_device(std::move(config)), m_faults(faults)
{
}

SimRecorder::~SimRecorder() { Stop(); }

void SimRecorder::Start(int fd)
{
    Stop();
    m_stop.ResetEvent();
    m_running = true;
    m_thread = std::thread([this, fd] {
        Serve(fd, m_stop);
        m_running = false;
    });
}

void SimRecorder::Stop()
{
    m_stop.SetEvent();
    if (m_thread.joinable())
        m_thread.join();
}

void SimRecorder::SetFaults(const RecorderFaults& faults)
{
    std::lock_guard guard(m_lock);
    m_faults = faults;
}

std::vector<std::string> SimRecorder::Requests()
{
    std::lock_guard guard(m_lock);
    return m_requests;
}

std::map<int, std::string> SimRecorder::ReceivedFiles()
{
    std::lock_guard guard(m_lock);
    return m_device.ReceivedFiles();
}

void SimRecorder::Serve(int fd, CEvent& stop)
{
    std::string pending;
    Clock::time_point firstByte;
    for (;;) {
        CEvent* events[] = {&stop};
        plat::WaitFd line{fd, plat::kFdReadable, 0};
        const uint32_t r = plat::WaitForAny(events, std::span(&line, 1), kPollMs);
        if (r == WAIT_OBJECT_0 || r == WAIT_FAILED)
            return;
        if (r == WAIT_TIMEOUT)
            continue;
        char buf[4096];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n == 0)
            return;
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR)
                continue;
            if (errno == EIO) {  // a pseudo-terminal whose other side is closed for now
                if (stop.Wait(20) == WAIT_OBJECT_0)
                    return;
                continue;
            }
            return;
        }
        RecorderFaults faults;
        {
            std::lock_guard guard(m_lock);
            faults = m_faults;
        }
        if (faults.echo && !Write(fd, std::string(buf, size_t(n)), RecorderFaults{}, stop))
            return;
        if (pending.empty())
            firstByte = Clock::now();
        pending.append(buf, size_t(n));
        for (;;) {
            const int digits = m_device.Config().lengthDigits;
            const ParsedTelegram t = ParseTelegram(pending, digits);
            if (t.verdict == ParsedTelegram::kNeedMore) {
                pending.erase(0, t.begin);
                break;
            }
            pending.erase(0, t.consumed);
            if (t.verdict == ParsedTelegram::kInvalid)
                continue;
            // A line with a rate delivers the request no sooner than its bytes take.
            if (faults.paceBaud)
                SleepUntil(firstByte + LineTime(t.consumed, faults.paceBaud), stop);
            firstByte = Clock::now();
            Handle(fd, t.payload, t.address, stop);
        }
    }
}

void SimRecorder::Handle(int fd, const std::string& payload, int address, CEvent& stop)
{
    RecorderFaults faults;
    std::string answer;
    int answerAddress = 0;
    {
        std::lock_guard guard(m_lock);
        m_requests.push_back(payload);
        if (address != m_device.Config().address)
            return;
        faults = m_faults;
        if (m_faults.busyAnswers > 0) {
            --m_faults.busyAnswers;
            answer = "b00000";
        } else {
            answer = m_device.Answer(payload);
        }
        answerAddress = m_device.Config().address + (faults.otherAddress ? 1 : 0);
    }
    if (faults.silent || answer.empty())
        return;
    Write(fd, Damaged(Frame(answerAddress, answer), faults), faults, stop);
}

std::string SimRecorder::Damaged(std::string telegram, const RecorderFaults& faults) const
{
    const size_t checksumAt = telegram.size() - 4;
    if (faults.wrongChecksum)
        telegram[checksumAt + 2] = telegram[checksumAt + 2] == '9' ? '0' : char(telegram[checksumAt + 2] + 1);
    if (faults.spaceInChecksum && telegram[checksumAt] == '0')
        telegram[checksumAt] = ' ';
    if (faults.noEtx)
        telegram.pop_back();
    if (faults.garbageBeforeStx)
        telegram = kGarbage + telegram;
    return telegram;
}

bool SimRecorder::Write(int fd, const std::string& bytes, const RecorderFaults& faults, CEvent& stop)
{
    const size_t chunk = faults.chunkSize ? faults.chunkSize : bytes.size();
    auto lineStart = Clock::now();
    size_t paced = 0;  // bytes written since lineStart
    for (size_t at = 0; at < bytes.size(); at += chunk) {
        if (at > 0 && faults.chunkGapMs) {
            if (stop.Wait(uint32_t(faults.chunkGapMs)) == WAIT_OBJECT_0)
                return false;
            lineStart = Clock::now();
            paced = 0;
        }
        const size_t end = std::min(bytes.size(), at + chunk);
        for (size_t done = at; done < end;) {
            size_t n = end - done;
            if (faults.paceBaud) {
                n = std::min(n, kPacedPiece);
                SleepUntil(lineStart + LineTime(paced, faults.paceBaud), stop);
            }
            const ssize_t w = ::write(fd, bytes.data() + done, n);
            if (w < 0) {
                if (errno != EAGAIN && errno != EINTR)
                    return false;
                plat::WaitFd out{fd, plat::kFdWritable, 0};
                plat::WaitForAny(std::span<CEvent* const>(), std::span(&out, 1), kPollMs);
                continue;
            }
            done += size_t(w);
            paced += size_t(w);
        }
        // The last piece still takes its line time before the line is free.
        if (faults.paceBaud)
            SleepUntil(lineStart + LineTime(paced, faults.paceBaud), stop);
    }
    return true;
}

}  // namespace sim
