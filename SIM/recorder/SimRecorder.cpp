#include "SIM/recorder/SimRecorder.h"

#include "SIM/recorder/SimTelegram.h"

#include <memory>

namespace sim {

namespace {

const std::string kGarbage = "\x55\xAA#";

Pacing PacingOf(const RecorderFaults& faults) { return {faults.chunkSize, faults.chunkGapMs, faults.paceBaud}; }

}  // namespace

SimRecorder::SimRecorder(RecorderConfig config, RecorderFaults faults)
    : m_device(std::move(config)), m_faults(faults)
{
}

SimRecorder::~SimRecorder() { Stop(); }

LineHandler SimRecorder::Handler()
{
    return [this, state = std::make_shared<RequestState>()](Line& line, const char* bytes, size_t n) {
        return Take(line, *state, bytes, n);
    };
}

void SimRecorder::Start(int fd) { m_server.Start(fd, Handler()); }

void SimRecorder::Serve(int fd, CEvent& stop) { ServeLine(fd, stop, Handler()); }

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

bool SimRecorder::Take(Line& line, RequestState& state, const char* bytes, size_t n)
{
    RecorderFaults faults;
    {
        std::lock_guard guard(m_lock);
        faults = m_faults;
    }
    if (faults.echo && !line.Write(std::string(bytes, n)))
        return false;
    if (state.pending.empty())
        state.firstByte = std::chrono::steady_clock::now();
    state.pending.append(bytes, n);
    for (;;) {
        const int digits = m_device.Config().lengthDigits;
        const ParsedTelegram t = ParseTelegram(state.pending, digits);
        if (t.verdict == ParsedTelegram::kNeedMore) {
            state.pending.erase(0, t.begin);
            return true;
        }
        state.pending.erase(0, t.consumed);
        if (t.verdict == ParsedTelegram::kInvalid)
            continue;
        // A line with a rate delivers the request no sooner than its bytes take.
        if (faults.paceBaud && !line.SleepUntil(state.firstByte + LineTime(t.consumed, faults.paceBaud)))
            return false;
        state.firstByte = std::chrono::steady_clock::now();
        Handle(line, t.payload, t.address);
    }
}

void SimRecorder::Handle(Line& line, const std::string& payload, int address)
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
    line.Write(Damaged(Frame(answerAddress, answer), faults), PacingOf(faults));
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

}  // namespace sim
