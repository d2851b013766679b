/*
 * Answers the binary requests of a bus master for a RecorderDevice. Answer splits off a three-byte
 * head and either hands recorded values to the automatic exchange through Values or runs a job,
 * whose reply starts with a nine-byte status head. File jobs span several requests, so m_incoming,
 * m_outgoing and m_outgoingAt keep their progress between calls. m_lock guards these, the faults,
 * the job list and the held records, as SetFaults and the getters may come from another thread.
 */
#include "SIM/recorder/RecorderProfibus.h"

#include <algorithm>
#include <cstdio>

namespace sim {

namespace {

constexpr size_t kHeadBytes = 3;
constexpr size_t kStatusHead = 9;
constexpr uint8_t kErrorStatus = 0x02;
constexpr size_t kErrorBitsAt = 3;  // after the status head
constexpr uint8_t kStarted = 0x04;
constexpr uint8_t kRecording = 0x08;
// The measured-value request of the master's automatic exchange.
constexpr uint8_t kValueFlags = 0x04;
constexpr uint8_t kValueJob = 0x20;
constexpr size_t kValueHeaderAt = 6;  // day, month, year of century
constexpr size_t kFirstEntry = 9;
constexpr size_t kEntrySize = 12;
constexpr size_t kPieceHead = 1;
constexpr size_t kLongestPayload = 9;
constexpr int kParameterFile = 1;

// The job codes of the telegram head.
enum Job : uint8_t {
    kSetTime = 1,
    kStart = 2,
    kStartAt = 3,
    kStop = 4,
    kStopAndClear = 5,
    kStartInterval = 6,
    kSendStart = 36,
    kSendPiece = 37,
    kSendEnd = 38,
    kFileRequest = 39,
    kFileNext = 40,
    kRestart = 255,
};

uint32_t Little(const std::string& s, size_t at, int bytes)
{
    uint32_t v = 0;
    // Bytes past the end count as 0, so a short string gives a smaller number and no bad read; the
    // bytes 39 30 hex give 12345.
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | (at + size_t(i) < s.size() ? uint8_t(s[at + size_t(i)]) : 0);
    return v;
}

void PutProfibusLittle(std::string& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i, value >>= 8)
        out += char(value & 0xFF);
}

int YearOf(int century) { return century < 80 ? 2000 + century : 1900 + century; }

std::string Clock(int day, int month, int year, int hour, int minute, int second)
{
    char text[32];
    std::snprintf(text, sizeof text, "%02d%02d%04d%02d%02d%02d", day, month, year, hour, minute, second);
    return text;
}

// The 5-byte start record at payload[at]: minute, hour, day, month, year of century.
std::string StartClock(const std::string& p, size_t at)
{
    return Clock(uint8_t(p[at + 2]) & 0x1F, uint8_t(p[at + 3]) & 0x0F, YearOf(uint8_t(p[at + 4]) & 0x7F),
                 uint8_t(p[at + 1]) & 0x1F, uint8_t(p[at]) & 0x3F, 0);
}

struct Civil {
    int year, month, day;
};

Civil CivilFromDays(long z)
{
    // The reverse of counting days in years that begin in March: 10592 falls on day 306 of the
    // year from March 1998, which is 1999-01-01.
    z += 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const int month = int(mp < 10 ? mp + 3 : mp - 9);
    return {int(long(yoe) + era * 400 + (month <= 2)), month, int(doy - (153 * mp + 2) / 5 + 1)};
}

constexpr long kDays1999 = 10592;  // 1999-01-01 in days since 1970

uint8_t HeadState(MeasuringState state)
{
    // Two bits tell the four states apart: waiting 0x04, running 0x0C, stopped 0x08, not started
    // 0.
    switch (state) {
    case MeasuringState::kWaiting: return kStarted;
    case MeasuringState::kRunning: return kStarted | kRecording;
    case MeasuringState::kStopped: return kRecording;
    case MeasuringState::kNotStarted: break;
    }
    return 0;
}

}  // namespace

long RecorderProfibus::Answer(void* context, const uint8_t* request, size_t length, uint8_t* status,
                              uint8_t* payload, size_t room)
{
    auto* self = static_cast<RecorderProfibus*>(context);
    if (length < kHeadBytes)
        return -1;
    const uint8_t flags = uint8_t(request[1] >> 2 & 3);
    const uint8_t code = request[2];
    const std::string in(reinterpret_cast<const char*>(request) + kHeadBytes, length - kHeadBytes);
    std::string answer;
    // Held over the whole exchange, so a change of faults or a read of the jobs comes before or
    // after it, not halfway.
    std::lock_guard guard(self->m_lock);
    self->m_recorder.WithDevice([&](RecorderDevice& device) {
        if (request[1] == kValueFlags && code == kValueJob) {
            *status = 0;
            answer = self->Values(device, room);
            return;
        }
        // Logged before it runs, so unknown codes are listed as well; value requests returned
        // above and are not.
        self->m_jobs.push_back({code, flags, in});
        std::string data;
        const bool known = self->Job(device, code, in, room, data);
        *status = known ? 0 : kErrorStatus;
        if (self->m_faults.errorBits >= 0) {
            *status = kErrorStatus;
            // Replaces the job's data, though the job has been carried out; the error byte lands
            // at offset 12 of the reply, 9 for the head and 3 for the zeros.
            data.assign(kErrorBitsAt, '\0');
            data += char(self->m_faults.errorBits);
        }
        answer.assign(kStatusHead, '\0');
        answer[0] = char(HeadState(device.State()));
        answer += data;
    });
    const size_t n = std::min(answer.size(), room);
    std::copy_n(answer.begin(), n, payload);
    return long(n);
}

bool RecorderProfibus::Job(RecorderDevice& device, uint8_t code, const std::string& payload, size_t room,
                           std::string& data)
{
    // A small output area carries less than the longest job needs.
    std::string p = payload;
    // Jobs index fixed bytes without checking, up to byte 8 for the interval, so missing ones must
    // exist as zeros.
    p.resize(std::max<size_t>(p.size(), kLongestPayload), '\0');
    switch (code) {
    case kSetTime: {
        // The field holds seconds and milliseconds together: 30500 is second 30, and the rest is
        // dropped.
        const uint32_t ms = Little(p, 0, 2);
        device.SetClock(Clock(uint8_t(p[4]) & 0x1F, uint8_t(p[5]) & 0x0F, YearOf(uint8_t(p[6]) & 0x7F),
                              uint8_t(p[3]) & 0x1F, uint8_t(p[2]) & 0x3F, int(ms / 1000)));
        return true;
    }
    case kStart: device.StartNow(); return true;
    case kStartAt: device.StartAt(StartClock(p, 0)); return true;
    // The four bytes after the start record times 60 give minutes, so 2 means 120.
    case kStartInterval: device.StartForInterval(StartClock(p, 0), int(Little(p, 5, 4) * 60)); return true;
    case kStop: device.StopMeasuring(); return true;
    case kStopAndClear:
        device.StopMeasuring();
        device.ClearMemory();
        return true;
    case kRestart: device.Restart(); return true;
    case kSendStart:
    case kSendPiece:
    case kSendEnd: return SendFile(device, code, p);
    case kFileRequest:
    case kFileNext: ReceiveFile(device, code, p, room, data); return true;
    default: return false;
    }
}

bool RecorderProfibus::SendFile(RecorderDevice& device, uint8_t code, const std::string& p)
{
    if (code == kSendStart) {
        m_incoming.clear();
    } else if (code == kSendPiece) {
        // The first byte counts the data after it and is capped by what the payload holds: 5 takes
        // bytes 1 to 5.
        const size_t n = std::min<size_t>(uint8_t(p[0]), p.size() - kPieceHead);
        m_incoming.append(p, kPieceHead, n);
    } else if (p[0] == 0) {
        // A first byte other than 0 stores nothing. FileOf serves the stored type 1 ahead of a
        // configured one.
        device.StoreReceived(kParameterFile, m_incoming);
    }
    return true;
}

void RecorderProfibus::ReceiveFile(RecorderDevice& device, uint8_t code, const std::string& p, size_t room,
                                   std::string& data)
{
    if (code == kFileRequest) {
        const int id = uint8_t(p[0]);
        if (!device.FileOf(id, m_outgoing))
            m_outgoing.clear();
        m_outgoingAt = 0;
        data += char(m_faults.wrongFileId ? id + 1 : id);
        PutProfibusLittle(data, uint32_t(m_outgoing.size()), 4);
        return;
    }
    // A piece fits the slave's input area behind the status head and its count.
    const size_t fits = room > kStatusHead + kPieceHead ? std::min<size_t>(room - kStatusHead - kPieceHead, 255) : 0;
    // With 32 bytes of room 22 fit, so a 50-byte file goes out as 22, 22 and 6; after that the
    // count is 0.
    const size_t n = std::min(fits, m_outgoing.size() - m_outgoingAt);
    data += char(m_faults.shortPiece ? fits + 1 : n);
    data.append(m_outgoing, m_outgoingAt, n);
    m_outgoingAt += n;
}

std::string RecorderProfibus::Values(RecorderDevice& device, size_t room)
{
    // Taking the records empties the device, so they wait here until a reply has room for them.
    m_heldRecords += device.TakeRecords();
    std::string reply(kFirstEntry, '\0');
    int month = 0, year = 0;
    // 32 bytes of room hold the header and one entry, 33 hold two.
    while (m_heldRecords.size() >= RecorderDevice::kRecordSize && reply.size() + kEntrySize <= room) {
        const std::string record = m_heldRecords.substr(0, RecorderDevice::kRecordSize);
        const uint32_t minutes = Little(record, 7, 3);
        const Civil date = CivilFromDays(kDays1999 + long(minutes / 1440));
        // The header has month and year once for the whole reply, so records of another month must
        // wait; the day is in each entry.
        if (reply.size() == kFirstEntry) {
            month = date.month;
            year = date.year;
            reply[kValueHeaderAt] = char(date.day);
            reply[kValueHeaderAt + 1] = char(date.month);
            reply[kValueHeaderAt + 2] = char(date.year % 100);
        } else if (date.month != month || date.year != year) {
            break;  // the next reply's header
        }
        reply.append(record, 0, 7);   // id, sub-index, value
        reply.append(record, 10, 2);  // milliseconds within the minute
        reply += char(minutes % 60);
        reply += char(minutes / 60 % 24);
        reply += char(date.day);
        // Erased after the copy, so a record that ended the loop stays first in line.
        m_heldRecords.erase(0, RecorderDevice::kRecordSize);
    }
    if (reply.size() > kFirstEntry)
        ++m_valueReplies;
    return reply;
}

void RecorderProfibus::SetFaults(const ProfibusFaults& faults)
{
    std::lock_guard guard(m_lock);
    m_faults = faults;
}

std::vector<ProfibusJob> RecorderProfibus::Jobs()
{
    std::lock_guard guard(m_lock);
    return m_jobs;
}

size_t RecorderProfibus::ValueReplies()
{
    std::lock_guard guard(m_lock);
    return m_valueReplies;
}

}  // namespace sim
