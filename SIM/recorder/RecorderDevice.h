#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace sim {

// A measured quantity the recorder records: parameter number and sub-index.
struct RecorderChannel {
    uint16_t pnu = 0;
    uint8_t subIndex = 0;
};

// What the simulated recorder is: its address and the data it hands out.
struct RecorderConfig {
    int address = 1;
    // Further addresses it answers from, with the one state: several devices
    // of a line configured for one recorder.
    std::set<int> moreAddresses;
    int lengthDigits = 4;          // width of the payload's length field
    // Answer data of "G00000", padded or cut to 62 bytes; a "B0" puts its
    // date into the last calibration (data bytes 48-59), a frequency other
    // than 0 goes into the last two.
    std::string identification;
    int networkFrequency = 0;
    // Answer data of "E00000"; when empty, made of U in 0.01 V and I in
    // 0.0001 A, five digits each.
    std::string onlineValues;
    int voltages[3] = {23000, 23010, 22990};
    int currents[3] = {10000, 10100, 9900};
    std::map<int, std::string> files;  // file type -> contents served through "XS"/"XR"
    size_t blockSize = 512;        // data bytes per "xD" block
    std::string password;          // "L0" logs in with it; empty: any password
    std::vector<RecorderChannel> channels;  // recorded once a minute while running
    size_t recordCapacity = 1000;  // records the memory holds
};

// How a file transfer goes wrong on demand, one per answer check of the PC.
enum class TransferFault {
    kNone,
    kHeaderLength,    // the "xF" answer one byte short
    kHeaderType,      // the "xF" answer names another file type
    kHeaderAddress,   // the "xF" answer comes from another address
    kPartialRecords,  // measured-value blocks of 25 bytes
    kBadEnd,          // the end of a send answered "a10000"
    kTotalTooLow,     // announces one byte less than it sends
    kTotalTooHigh,    // announces one byte more than it sends
};

// The measuring state, as the device status text names it.
enum class MeasuringState { kNotStarted, kWaiting, kRunning, kStopped };

// The recorder's answers to request payloads, with its state and the state
// of a file transfer in either direction. Not thread-safe; the serving loop
// owns it.
class RecorderDevice {
public:
    explicit RecorderDevice(RecorderConfig config);

    // The answer payload of a request payload.
    std::string Answer(const std::string& request);
    // Whether the recorder answers telegrams to this address.
    bool Answers(int address) const
    {
        return address == m_address || address == 0xFF || m_config.moreAddresses.count(address) != 0;
    }
    int Address() const { return m_address; }
    // The address its answer to a telegram to `address` comes from.
    int AnswerAddress(int address) const { return m_config.moreAddresses.count(address) ? address : m_address; }
    // Takes the address a "P0" set, once its answer went out.
    void ApplyPendingAddress();

    void SetTransferFault(TransferFault fault) { m_fault = fault; }
    // Lets that many minutes of the clock pass: a start time comes, an
    // interval ends, a running measurement records each channel once a minute.
    void Record(int minutes);

    // The device's state operations, whichever line asks for them. A clock
    // is "DDMMYYYYhhmmss".
    void SetClock(const std::string& clock);
    void StartNow();
    void StartAt(const std::string& clock);
    void StartForInterval(const std::string& clock, int minutes);
    void StopMeasuring() { m_state = MeasuringState::kStopped; }
    void ClearMemory();
    void Restart() { Reset(); }
    // The contents of a file type, or false when there is none.
    bool FileOf(int type, std::string& contents) const;
    // A file the PC sent.
    void StoreReceived(int type, const std::string& contents);
    // Hands out the stored records (oldest first) and empties the memory.
    std::string TakeRecords();
    // Stores whole 12-byte records; a full memory drops its oldest ones.
    void StoreRecords(const std::string& records);

    const std::map<int, std::string>& ReceivedFiles() const { return m_received; }
    const RecorderConfig& Config() const { return m_config; }
    MeasuringState State() const { return m_state; }
    bool LoggedIn() const { return m_loggedIn; }
    // Requests that broke into another exchange: anything but a login while
    // logged out, anything but the next block or an abort while a file goes out.
    size_t OutOfTurnRequests() const { return m_outOfTurn; }
    const std::string& Clock() const { return m_clock; }
    size_t FirmwareBytes() const { return m_firmwareBytes; }
    // The line rate of the last settings text received (0: none).
    unsigned LineBaud() const { return m_lineBaud; }
    size_t StoredRecords() const { return m_records.size() / kRecordSize; }

    static constexpr size_t kRecordSize = 12;

private:
    std::string Command(const std::string& command, const std::string& request);
    std::string StartSending(const std::string& request);
    std::string NextBlock(const std::string& request);
    std::string StartReceiving(const std::string& request);
    std::string TakeBlock(const std::string& request);
    std::string FinishReceiving();
    std::string StatusText() const;
    void StoreRecord(const std::string& record);
    std::string Identification() const;
    std::string PresentValues() const;
    void Reset();

    RecorderConfig m_config;
    int m_address;
    int m_pendingAddress = -1;
    std::string m_calibrationDate;  // as the last "B0" set it
    bool m_loggedIn = false;
    size_t m_outOfTurn = 0;
    TransferFault m_fault = TransferFault::kNone;
    // Device state.
    MeasuringState m_state = MeasuringState::kNotStarted;
    std::string m_recordingType = "NoMeasRecording";
    std::string m_clock = "01011999000000";  // as "K0" set it: DDMMYYYYhhmmss
    uint32_t m_minute = 0;                     // recording time, minutes since 1999
    uint32_t m_startMinute = 0;                // of a start at a time
    int m_minutesLeft = -1;                    // of an interval; -1 without one
    std::string m_records;
    bool m_overrun = false;
    size_t m_firmwareBytes = 0;
    unsigned m_lineBaud = 0;
    // Sending a file ("XS"/"XR").
    bool m_sending = false;
    int m_sendingType = -1;
    std::string m_sendFile;
    size_t m_sendOffset = 0;
    unsigned m_blockIndex = 0;
    std::string m_lastBlock;
    char m_lastCounter = 0;
    // Receiving a file ("XF"/"XD"/"XE").
    int m_receivingType = -1;
    std::string m_receiving;
    std::map<int, std::string> m_received;
};

// Decimal digits of value, right-aligned and zero-padded to width; a wider
// value keeps its lowest digits.
std::string Digits(size_t value, int width);

}  // namespace sim
