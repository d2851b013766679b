#pragma once

#include "SIM/recorder/SimRecorder.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace sim {

// Misbehaviour of the Profibus face on demand.
struct ProfibusFaults {
    int errorBits = -1;        // >= 0: answers flag an error with these bits after the status head
    bool wrongFileId = false;  // a file request is answered for another file
    bool shortPiece = false;   // a piece announces one byte more than the answer holds
};

// One job as it reached the recorder: code, direction flags and the payload
// as the output area carried it (padded with zeros).
struct ProfibusJob {
    uint8_t code = 0;
    uint8_t flags = 0;
    std::string payload;
};

// The recorder behind a Profibus DP slave: answers the telegrams that the
// master writes to the slave's output area, on the recorder's state. Each
// answer is a 9-byte status head and the job's data; the measured-value
// request is answered with the records the recorder holds.
class RecorderProfibus {
public:
    explicit RecorderProfibus(SimRecorder& recorder) : m_recorder(recorder) {}

    // Fits the board's recorder-slave callback (context: this face).
    static long Answer(void* context, const uint8_t* request, size_t length, uint8_t* status, uint8_t* payload,
                       size_t room);

    void SetFaults(const ProfibusFaults& faults);
    std::vector<ProfibusJob> Jobs();
    // Measured-value requests answered with at least one record.
    size_t ValueReplies();

private:
    // The answer after the status head; false for a job the recorder does not know.
    bool Job(RecorderDevice& device, uint8_t code, const std::string& payload, size_t room, std::string& data);
    bool SendFile(RecorderDevice& device, uint8_t code, const std::string& payload);
    void ReceiveFile(RecorderDevice& device, uint8_t code, const std::string& payload, size_t room,
                     std::string& data);
    // A measured-value reply: date header and entries of one month.
    std::string Values(RecorderDevice& device, size_t room);

    SimRecorder& m_recorder;
    std::mutex m_lock;  // guards what follows
    ProfibusFaults m_faults;
    std::vector<ProfibusJob> m_jobs;
    size_t m_valueReplies = 0;
    std::string m_incoming;  // a file the PC sends
    std::string m_outgoing;  // a file the recorder sends
    size_t m_outgoingAt = 0;
    std::string m_heldRecords;  // taken from the memory, not yet sent
};

}  // namespace sim
