/*
 * Plays a recorder that answers text telegrams: Answer reads the two command characters, handles
 * identification, present values and file transfers itself and leaves the rest to Command. A file
 * goes out through StartSending and repeated NextBlock calls, and comes in through StartReceiving,
 * TakeBlock and FinishReceiving; the transfer fields carry the progress between requests. Record
 * and StoreRecords fill the record memory, which FileOf serves as a file and TakeRecords empties.
 * The clock, start, stop and memory operations are public and do no telegram parsing, so another
 * interface can drive the same state.
 */
#include "SIM/recorder/RecorderDevice.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <utility>

namespace sim {

namespace {

constexpr size_t kIdentificationSize = 62;
constexpr size_t kOnlineValuesSize = 30;
constexpr size_t kCalibrationAt = 48;  // in the identification's data
constexpr size_t kCalibrationDigits = 12;
constexpr unsigned kBlocksPerGroup = 999;
constexpr size_t kHeadSize = 6;  // two command characters and four length digits
constexpr size_t kClockDigits = 14;
constexpr size_t kPartialBlock = 25;
constexpr int kSettings = 2;
constexpr int kMeasuredValues = 3;
constexpr int kDeviceStatus = 4;

std::string Fitted(std::string data, size_t size)
{
    data.resize(size, ' ');
    return data;
}

// Two command characters, the length field and the data.
std::string Telegram(const std::string& command, const std::string& data)
{
    // 62 bytes of data after g0 give g00062 and then the data. Digits keeps four digits, so data
    // must stay under 10000 bytes for the length to be right.
    return command + Digits(data.size(), 4) + data;
}

bool AllDigits(const std::string& s, size_t from, size_t count)
{
    if (s.size() < from + count)
        return false;
    for (size_t i = from; i < from + count; ++i)
        if (!isdigit((unsigned char)s[i]))
            return false;
    return true;
}

int Number(const std::string& s, size_t from, size_t count)
{
    return AllDigits(s, from, count) ? std::stoi(s.substr(from, count)) : -1;
}

int FileType(const std::string& request) { return Number(request, kHeadSize, 2); }

// Days from 1970-01-01 of a civil date.
long DaysFromCivil(int y, int m, int d)
{
    // The year is counted from March, so a leap day falls at its end and the month formula needs
    // no leap case. 1999-01-01 becomes year 1998 with day 306 and gives 10592.
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * unsigned(m > 2 ? m - 3 : m + 9) + 2) / 5 + unsigned(d) - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + long(doe) - 719468;
}

// Minutes since 1999-01-01 of a clock "DDMMYYYYhhmmss".
uint32_t MinutesOf(const std::string& clock)
{
    const long days = DaysFromCivil(Number(clock, 4, 4), Number(clock, 2, 2), Number(clock, 0, 2)) -
                      DaysFromCivil(1999, 1, 1);
    return uint32_t(days * 1440 + Number(clock, 8, 2) * 60 + Number(clock, 10, 2));
}

void PutRecordLittle(std::string& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i, value >>= 8)
        out += char(value & 0xFF);
}

// "Baudrate=" of a settings text with CR or CR LF lines; 0 without one.
unsigned BaudrateOf(const std::string& text)
{
    const std::string key = "Baudrate=";
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
        // A match counts at the start of a line alone, so a longer key that ends in the same word
        // is passed over.
        if (at != 0 && text[at - 1] != '\r' && text[at - 1] != '\n')
            continue;
        const size_t digits = at + key.size();
        const size_t end = text.find_first_not_of("0123456789", digits);
        const std::string number = text.substr(digits, end == std::string::npos ? end : end - digits);
        return number.empty() || number.size() > 7 ? 0 : unsigned(std::stoul(number));
    }
    return 0;
}

const char* StateName(MeasuringState state)
{
    switch (state) {
    case MeasuringState::kNotStarted: return "NotStarted";
    case MeasuringState::kWaiting: return "Waiting";
    case MeasuringState::kRunning: return "Running";
    case MeasuringState::kStopped: return "Stopped";
    }
    return "";
}

}  // namespace

std::string Digits(size_t value, int width)
{
    std::string text(size_t(width), '0');
    for (int i = width - 1; i >= 0; --i, value /= 10)
        text[size_t(i)] = char('0' + value % 10);
    return text;
}

RecorderDevice::RecorderDevice(RecorderConfig config) : m_config(std::move(config)), m_address(m_config.address)
{
}

void RecorderDevice::ApplyPendingAddress()
{
    // The address changes here and not in Command, so that the answer to the P0 can still leave
    // from the old address. -1 means nothing is pending, so a further call changes nothing.
    if (m_pendingAddress >= 0)
        m_address = m_pendingAddress;
    m_pendingAddress = -1;
}

// Ends recording, empties the memory and drops a transfer in either direction. The clock, the
// login, the address, the calibration date and the received files stay.
void RecorderDevice::Reset()
{
    m_state = MeasuringState::kNotStarted;
    m_recordingType = "NoMeasRecording";
    m_records.clear();
    m_overrun = false;
    m_sending = false;
    m_receivingType = -1;
}

std::string RecorderDevice::Answer(const std::string& request)
{
    if (request.size() < 2)
        return {};
    const std::string command = request.substr(0, 2);
    // The check is a count and no gate: the request is still answered below. It must run before
    // the handlers, since they change m_loggedIn and m_sending.
    if ((!m_loggedIn && command != "L0") || (m_sending && command != "XR" && command != "XA"))
        ++m_outOfTurn;
    if (command == "G0")
        return Telegram("g0", Identification());
    if (command == "E0")
        return Telegram("e0", PresentValues());
    if (command == "XS")
        return StartSending(request);
    if (command == "XR")
        return NextBlock(request);
    if (command == "XF")
        return StartReceiving(request);
    if (command == "XD")
        return TakeBlock(request);
    if (command == "XE")
        return FinishReceiving();
    return Command(command, request);
}

std::string RecorderDevice::Command(const std::string& command, const std::string& request)
{
    if (command == "XA") {
        m_sending = false;
        m_receivingType = -1;
    } else if (command == "L0") {
        // Everything after the length field is compared, and a wrong password also logs out a
        // session that was logged in.
        m_loggedIn = m_config.password.empty() || request.substr(kHeadSize) == m_config.password;
    } else if (command == "L1") {
        m_loggedIn = false;
    } else if (command == "K0" && AllDigits(request, kHeadSize, kClockDigits)) {
        SetClock(request.substr(kHeadSize, kClockDigits));
    } else if (command == "M2") {
        StartNow();
    } else if (command == "M3" && AllDigits(request, kHeadSize, kClockDigits)) {
        StartAt(request.substr(kHeadSize, kClockDigits));
    } else if (command == "M6" && AllDigits(request, kHeadSize, kClockDigits + 5)) {
        StartForInterval(request.substr(kHeadSize, kClockDigits), Number(request, kHeadSize + kClockDigits, 5));
    } else if (command == "M4") {
        StopMeasuring();
    } else if (command == "M5") {
        ClearMemory();
    } else if (command == "R0") {
        Restart();
    } else if (command == "B0" && AllDigits(request, kHeadSize + 3, kCalibrationDigits)) {
        m_calibrationDate = request.substr(kHeadSize + 3, kCalibrationDigits);
    } else if (command == "P0") {
        m_pendingAddress = Number(request, kHeadSize, 3);
    }
    // Requests that match no branch, or lack the digits their branch needs, change nothing here
    // and get the same answer.
    std::string answer = command;
    // A lower-case "b" would read as busy: the calibration answer keeps its letter.
    if (command != "B0")
        answer[0] = char(tolower((unsigned char)answer[0]));
    return answer + "0000";
}

void RecorderDevice::SetClock(const std::string& clock)
{
    m_clock = clock;
    m_minute = MinutesOf(m_clock);
}

void RecorderDevice::StartNow()
{
    m_state = MeasuringState::kRunning;
    m_recordingType = "Infinite";
    // Record never counts -1 down to 0, so the run lasts until it is stopped or reset.
    m_minutesLeft = -1;
}

void RecorderDevice::StartAt(const std::string& clock)
{
    m_state = MeasuringState::kWaiting;
    m_recordingType = "StartAtTime";
    m_startMinute = MinutesOf(clock);
    m_minutesLeft = -1;
}

void RecorderDevice::StartForInterval(const std::string& clock, int minutes)
{
    m_state = MeasuringState::kWaiting;
    m_recordingType = "Interval";
    m_startMinute = MinutesOf(clock);
    m_minutesLeft = minutes;
}

void RecorderDevice::ClearMemory()
{
    m_records.clear();
    m_overrun = false;
}

void RecorderDevice::StoreReceived(int type, const std::string& contents) { m_received[type] = contents; }

std::string RecorderDevice::TakeRecords()
{
    m_overrun = false;
    return std::exchange(m_records, {});
}

std::string RecorderDevice::Identification() const
{
    // Fitting comes first, so both replacements find their bytes: the calibration date fills 48 to
    // 59 and the frequency 60 and 61.
    std::string data = Fitted(m_config.identification, kIdentificationSize);
    if (!m_calibrationDate.empty())
        data.replace(kCalibrationAt, kCalibrationDigits, m_calibrationDate);
    if (m_config.networkFrequency)
        data.replace(kIdentificationSize - 2, 2, Digits(size_t(m_config.networkFrequency), 2));
    return data;
}

std::string RecorderDevice::PresentValues() const
{
    if (!m_config.onlineValues.empty())
        return Fitted(m_config.onlineValues, kOnlineValuesSize);
    std::string values;
    for (int u : m_config.voltages)
        values += Digits(size_t(u), 5);
    for (int i : m_config.currents)
        values += Digits(size_t(i), 5);
    return values;
}

void RecorderDevice::Record(int minutes)
{
    for (int i = 0; i < minutes; ++i, ++m_minute) {
        // The order of the checks sets the bounds: a start at minute 100 for 2 minutes records 100
        // and 101 and stops at 102. A start time already passed begins at once, and an interval of
        // 0 stops before it records.
        if (m_state == MeasuringState::kWaiting && m_minute >= m_startMinute)
            m_state = MeasuringState::kRunning;
        if (m_state == MeasuringState::kRunning && m_minutesLeft == 0)
            m_state = MeasuringState::kStopped;  // the interval is over
        if (m_state != MeasuringState::kRunning)
            continue;
        if (m_minutesLeft > 0)
            --m_minutesLeft;
        for (const RecorderChannel& channel : m_config.channels) {
            std::string record;
            PutRecordLittle(record, channel.pnu, 2);
            record += char(channel.subIndex);
            // A made-up value that can be worked out from the record's other fields: minute 1234
            // and sub-index 2 give 234.2.
            const float value = float(m_minute % 1000) + channel.subIndex / 10.0f;
            uint32_t bits = 0;
            std::memcpy(&bits, &value, sizeof bits);
            PutRecordLittle(record, bits, 4);
            PutRecordLittle(record, m_minute, 3);
            PutRecordLittle(record, 0, 2);
            StoreRecord(record);
        }
    }
}

void RecorderDevice::StoreRecords(const std::string& records)
{
    // A tail shorter than a record is ignored, so the memory stays on record borders: 30 bytes
    // store two records.
    for (size_t at = 0; at + kRecordSize <= records.size(); at += kRecordSize)
        StoreRecord(records.substr(at, kRecordSize));
}

void RecorderDevice::StoreRecord(const std::string& record)
{
    if (StoredRecords() >= m_config.recordCapacity) {
        m_records.erase(0, kRecordSize);
        m_overrun = true;
    }
    m_records += record;
}

std::string RecorderDevice::StatusText() const
{
    const size_t used = StoredRecords();
    const char* buffer = used >= m_config.recordCapacity ? (m_overrun ? "Overrun" : "Full") : "Normal";
    // One stands in for an empty channel list, to avoid dividing by zero. With 1000 entries, 400
    // used and 3 channels, 200 minutes remain, written as 12000 seconds.
    const size_t perMinute = m_config.channels.empty() ? 1 : m_config.channels.size();
    return "[DeviceStatus]\r\nMeasRecordingType=" + m_recordingType + "\r\nMeasState=" + StateName(m_state) +
           "\r\nBuffer=" + buffer + "\r\nOldestMeasValue=\r\nNewestMeasValue=" + m_clock +
           "\r\nNrOfPossibleEntries=" + std::to_string(m_config.recordCapacity) +
           "\r\nNrOfUsedEntries=" + std::to_string(used) +
           "\r\nMeasCapacity=" + std::to_string((m_config.recordCapacity - used) / perMinute * 60) + "\r\n";
}

bool RecorderDevice::FileOf(int type, std::string& contents) const
{
    // The order decides which one wins: a received file of type 1 or 2 hides a configured one, and
    // a configured one hides the live status or records. Other received types are kept but not
    // served from here.
    if (const auto received = m_received.find(type); received != m_received.end() && (type == 1 || type == 2)) {
        contents = received->second;
        return true;
    }
    if (const auto file = m_config.files.find(type); file != m_config.files.end()) {
        contents = file->second;
        return true;
    }
    if (type == kDeviceStatus) {
        contents = StatusText();
        return true;
    }
    if (type == kMeasuredValues && !m_records.empty()) {
        contents = m_records;
        return true;
    }
    return false;
}

std::string RecorderDevice::StartSending(const std::string& request)
{
    const int type = FileType(request);
    // The contents are copied into m_sendFile, so records stored during the transfer do not shift
    // its offsets.
    m_sending = FileOf(type, m_sendFile);
    if (!m_sending)
        return "xE0000";
    m_sendingType = type;
    m_sendOffset = 0;
    m_blockIndex = 0;
    // Without this the first request could match the counter of an earlier transfer and get its
    // old block.
    m_lastBlock.clear();
    m_lastCounter = 0;
    size_t announced = m_sendFile.size();
    if (m_fault == TransferFault::kTotalTooLow)
        --announced;
    else if (m_fault == TransferFault::kTotalTooHigh)
        ++announced;
    const int answeredType = m_fault == TransferFault::kHeaderType ? type + 1 : type;
    const char marker = request.size() > 8 ? request[8] : 'B';
    std::string header = Digits(size_t(answeredType), 2) + marker + Digits(announced, 7);
    if (m_fault == TransferFault::kHeaderLength)
        header.pop_back();
    return Telegram("xF", header);
}

std::string RecorderDevice::NextBlock(const std::string& request)
{
    // A missing counter becomes 0, which does not count as a repeat and moves on to the next
    // block.
    const char counter = request.size() > kHeadSize ? request[kHeadSize] : 0;
    // A repeated counter asks for the last block again.
    if (counter && counter == m_lastCounter && !m_lastBlock.empty())
        return m_lastBlock;
    m_lastCounter = counter;
    if (!m_sending || m_sendOffset >= m_sendFile.size()) {
        // A fetch that reached the end takes the records out of the memory.
        if (m_sending && m_sendingType == kMeasuredValues && !m_config.files.count(kMeasuredValues))
            m_records.erase(0, m_sendFile.size());
        // With sending off, a further request gets the end answer again but cannot erase records a
        // second time.
        m_sending = false;
        m_lastBlock.clear();
        return "xE0000";
    }
    size_t size = m_config.blockSize;
    // Blocks of 512 bytes shrink to 504, which is 42 records, so without the fault no record is
    // split between two blocks.
    if (m_sendingType == kMeasuredValues)  // whole records, at least one
        size = m_fault == TransferFault::kPartialRecords ? kPartialBlock
                                                         : std::max(kRecordSize, size - size % kRecordSize);
    const std::string data = m_sendFile.substr(m_sendOffset, size);
    m_sendOffset += data.size();
    // Blocks run from 0 to 998: index 998 is group 0 block 998, index 999 is group 1 block 0.
    const unsigned group = m_blockIndex / kBlocksPerGroup, block = m_blockIndex % kBlocksPerGroup;
    ++m_blockIndex;
    m_lastBlock = Telegram("xD", Digits(group, 3) + Digits(block, 3) + data);
    return m_lastBlock;
}

std::string RecorderDevice::StartReceiving(const std::string& request)
{
    // A type that isn't two digits gives -1, and then TakeBlock drops the data and FinishReceiving
    // stores nothing.
    m_receivingType = FileType(request);
    m_receiving.clear();
    return "xF0000";
}

// Group and block numbers are skipped unread and the data is joined in order of arrival, so the
// sender must send the blocks in order and once.
std::string RecorderDevice::TakeBlock(const std::string& request)
{
    // "XD", length, group and block numbers, then the data.
    if (m_receivingType >= 0 && request.size() > kHeadSize + 6)
        m_receiving += request.substr(kHeadSize + 6);
    return "xD0000";
}

std::string RecorderDevice::FinishReceiving()
{
    if (m_receivingType == 0)
        m_firmwareBytes += m_receiving.size();
    if (m_receivingType == kSettings)
        m_lineBaud = BaudrateOf(m_receiving);
    if (m_receivingType >= 0)
        m_received[m_receivingType] = m_receiving;
    // Closes the transfer, so a second XE stores nothing and leaves the line rate alone.
    m_receivingType = -1;
    m_receiving.clear();
    return m_fault == TransferFault::kBadEnd ? "a10000" : "a00000";
}

}  // namespace sim
