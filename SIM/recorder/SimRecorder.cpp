/*
 * Cuts request telegrams out of the bytes a line delivers and sends back what the simulated device
 * answers, altered by the faults switched on. Bytes pass from the handler to Take, which finds
 * whole telegrams, then to Handle, which asks the device, and through Damaged back onto the line.
 * Device, faults and request log are shared with callers on other threads under m_lock, which is
 * released before any wait or write on the line.
 */
#include "SIM/recorder/SimRecorder.h"

#include "SIM/recorder/SimTelegram.h"

#include <memory>

namespace sim {

namespace {

// Holds no STX, so a receiver that searches for the STX can skip it.
const std::string kGarbage = "\x55\xAA#";

Pacing PacingOf(const RecorderFaults& faults) { return {faults.chunkSize, faults.chunkGapMs, faults.paceBaud}; }

// The faults, with the line rate a received settings text chose unless one is switched on.
RecorderFaults WithLineRate(RecorderFaults faults, const RecorderDevice& device)
{
    // A rate set as a fault wins over the device's own; if both are 0, the line is not paced.
    if (!faults.paceBaud)
        faults.paceBaud = device.LineBaud();
    return faults;
}

}  // namespace

SimRecorder::SimRecorder(RecorderConfig config, RecorderFaults faults)
    : m_device(std::move(config)), m_faults(faults)
{
}

SimRecorder::~SimRecorder() { Stop(); }

LineHandler SimRecorder::Handler()
{
    // The state sits behind a shared pointer so that copies of the handler go on with the same
    // half-received request. The handler also keeps a bare pointer to this recorder, which
    // therefore has to outlive it.
    return [this, state = std::make_shared<RequestState>()](Line& line, const char* bytes, size_t n) {
        return Take(line, *state, bytes, n);
    };
}

void SimRecorder::Start(int fd) { m_server.Start(fd, Handler()); }

void SimRecorder::Serve(int fd, CEvent& stop) { ServeLine(fd, stop, Handler()); }

void SimRecorder::SetFaults(const RecorderFaults& faults)
{
    // Replaces the whole set, so the countdowns for busy answers and file blocks start afresh and
    // a recorder that fell silent speaks again.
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

void SimRecorder::Record(int minutes)
{
    std::lock_guard guard(m_lock);
    m_device.Record(minutes);
}

MeasuringState SimRecorder::State()
{
    std::lock_guard guard(m_lock);
    return m_device.State();
}

bool SimRecorder::LoggedIn()
{
    std::lock_guard guard(m_lock);
    return m_device.LoggedIn();
}

size_t SimRecorder::OutOfTurnRequests()
{
    std::lock_guard guard(m_lock);
    return m_device.OutOfTurnRequests();
}

size_t SimRecorder::StoredRecords()
{
    std::lock_guard guard(m_lock);
    return m_device.StoredRecords();
}

size_t SimRecorder::FirmwareBytes()
{
    std::lock_guard guard(m_lock);
    return m_device.FirmwareBytes();
}

int SimRecorder::Address()
{
    std::lock_guard guard(m_lock);
    return m_device.Address();
}

bool SimRecorder::Silent()
{
    std::lock_guard guard(m_lock);
    return m_faults.silent;
}

void SimRecorder::WithDevice(const std::function<void(RecorderDevice&)>& fn)
{
    // The mutex is not recursive: fn must work on the device it is given and not call the
    // recorder's own locking methods.
    std::lock_guard guard(m_lock);
    fn(m_device);
}

bool SimRecorder::Take(Line& line, RequestState& state, const char* bytes, size_t n)
{
    RecorderFaults faults;
    {
        std::lock_guard guard(m_lock);
        faults = WithLineRate(m_faults, m_device);
    }
    if (faults.echo && !line.Write(std::string(bytes, n)))
        return false;
    // The clock starts with the first byte of a request, not with later pieces of the same one.
    if (state.pending.empty())
        state.firstByte = std::chrono::steady_clock::now();
    state.pending.append(bytes, n);
    // One read may carry several telegrams or only part of one, so the loop runs until the parser
    // needs more bytes. Noise before the STX is dropped then; without any STX, begin is the
    // buffer's size and everything goes.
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
        // Bytes left over belong to the next request, whose line time counts from here.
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
        if (!m_device.Answers(address))
            return;
        faults = WithLineRate(m_faults, m_device);
        m_device.SetTransferFault(faults.transfer);
        // The countdown is taken from m_faults, as a decrement in the local copy would be lost. A
        // busy answer is given without asking the device, so the request changes nothing there.
        if (m_faults.busyAnswers > 0) {
            --m_faults.busyAnswers;
            answer = "b00000";
        } else if (!faults.busyCommand.empty() && payload.compare(0, 2, faults.busyCommand) == 0) {
            answer = "b00000";
        } else {
            answer = m_device.Answer(payload);
        }
        if (!answer.empty() && !faults.otherLetterCommand.empty() &&
            payload.compare(0, 2, faults.otherLetterCommand) == 0)
            answer[0] = 'z';
        if (SilentFromBlock(answer))
            return;
        const bool header = answer.compare(0, 2, "xF") == 0 && faults.transfer == TransferFault::kHeaderAddress;
        // Either fault moves the address by one; both together still add only one.
        answerAddress = m_device.AnswerAddress(address) + (faults.otherAddress || header ? 1 : 0);
    }
    if (faults.silent || answer.empty())
        return;
    if (faults.answerDelayMs > 0 && !line.SleepUntil(std::chrono::steady_clock::now() +
                                                      std::chrono::milliseconds(faults.answerDelayMs)))
        return;
    // A new address counts once its answer goes out under the old one; it is
    // taken before the write, so whoever reads the answer sees the new address.
    {
        std::lock_guard guard(m_lock);
        m_device.ApplyPendingAddress();
    }
    line.Write(Damaged(Frame(answerAddress, answer), faults), PacingOf(faults));
}

// With blocksBeforeSilence at 2, two data blocks go out and count it down to 0; the third sets
// silent and is held back. The flag is stored in m_faults, so later requests stay unanswered too.
// Handle calls this with m_lock held.
bool SimRecorder::SilentFromBlock(const std::string& answer)
{
    // "xD0000" acknowledges a block of the PC's; a block of a file carries data.
    constexpr size_t kEmptyBlock = 6;
    if (m_faults.blocksBeforeSilence < 0 || answer.compare(0, 2, "xD") != 0 || answer.size() <= kEmptyBlock)
        return m_faults.silent;
    if (m_faults.blocksBeforeSilence == 0)
        m_faults.silent = true;
    else
        --m_faults.blocksBeforeSilence;
    return m_faults.silent;
}

std::string SimRecorder::Damaged(std::string telegram, const RecorderFaults& faults) const
{
    // A frame ends in three checksum digits and the ETX, so the digits start four bytes from the
    // end. The position is taken before noEtx and garbageBeforeStx change the length, which is why
    // those two come last.
    const size_t checksumAt = telegram.size() - 4;
    // Changes the last digit only, "183" to "184" or "099" to "090", so the field still consists
    // of digits and fails on its value alone.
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
