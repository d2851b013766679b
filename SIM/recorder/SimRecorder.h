#pragma once

#include "PLATFORM/sync/Event.h"
#include "SIM/peer/LineServer.h"
#include "SIM/recorder/RecorderDevice.h"

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace sim {

// Misbehaviour on demand, to test the line and the protocol against it.
struct RecorderFaults {
    int busyAnswers = 0;         // answer "b00000" to this many requests first
    std::string busyCommand{};   // answer "b00000" to every request with these two letters
    std::string otherLetterCommand{};  // answers to requests with these two letters start with "z"
    bool wrongChecksum = false;
    bool spaceInChecksum = false;  // a leading "0" of the checksum sent as a space
    bool garbageBeforeStx = false;
    bool noEtx = false;
    bool silent = false;         // take requests, answer nothing
    bool otherAddress = false;   // answer from the next address
    bool echo = false;           // send every received byte back (two-wire lines)
    size_t chunkSize = 0;        // answer in pieces of this many bytes (0: at once)
    int chunkGapMs = 0;          // pause between pieces
    unsigned paceBaud = 0;       // write and read at this line rate (10 bits per byte)
    TransferFault transfer = TransferFault::kNone;
    int answerDelayMs = 0;       // a slow recorder: waits this long before each answer
    // Dies mid-file: sends this many file blocks ("xD" with data), then falls
    // silent for good (until new faults are set); -1: never.
    int blocksBeforeSilence = -1;
};

// The simulated recorder on one line (a pseudo-terminal master or a connected
// socket): takes request telegrams and answers them as the device would.
class SimRecorder {
public:
    explicit SimRecorder(RecorderConfig config, RecorderFaults faults = {});
    ~SimRecorder();
    SimRecorder(const SimRecorder&) = delete;
    SimRecorder& operator=(const SimRecorder&) = delete;

    // Serves fd on a thread of its own until Stop, or until the peer closes.
    // The descriptor stays the caller's.
    void Start(int fd);
    void Stop() { m_server.Stop(); }
    // Whether the thread of Start still serves (false once the peer closed).
    bool Running() const { return m_server.Running(); }
    // Serves fd on the calling thread until stop is set or the peer closes.
    void Serve(int fd, CEvent& stop);
    // A handler that serves one line for this recorder, for a LineServer of
    // the caller's (one line at a time).
    LineHandler Handler();

    void SetFaults(const RecorderFaults& faults);
    // Whether it answers nothing now (also once it has died mid-file).
    bool Silent();
    // Request payloads in the order they came (also those not answered).
    std::vector<std::string> Requests();
    std::map<int, std::string> ReceivedFiles();
    // Lets the recorder run for that many minutes of its clock.
    void Record(int minutes);
    MeasuringState State();
    bool LoggedIn();
    size_t OutOfTurnRequests();
    size_t StoredRecords();
    size_t FirmwareBytes();
    int Address();
    // Runs fn on the recorder's state under its lock: another face of the
    // same recorder (a further line) shares the state this way.
    void WithDevice(const std::function<void(RecorderDevice&)>& fn);

private:
    // The bytes of a request still incomplete, and when its first byte came.
    struct RequestState {
        std::string pending;
        std::chrono::steady_clock::time_point firstByte;
    };

    bool Take(Line& line, RequestState& state, const char* bytes, size_t n);
    void Handle(Line& line, const std::string& payload, int address);
    std::string Damaged(std::string telegram, const RecorderFaults& faults) const;
    // Counts a file block going out; true once the recorder has fallen silent.
    bool SilentFromBlock(const std::string& answer);

    std::mutex m_lock;  // guards faults, device and the request log
    RecorderDevice m_device;
    RecorderFaults m_faults;
    std::vector<std::string> m_requests;

    LineServer m_server;
};

}  // namespace sim
