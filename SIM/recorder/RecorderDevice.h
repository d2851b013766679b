#pragma once

#include <cstddef>
#include <map>
#include <string>

namespace sim {

// What the simulated recorder is: its address and the data it hands out.
struct RecorderConfig {
    int address = 1;
    int lengthDigits = 4;          // width of the payload's length field
    std::string identification;    // answer data of "G00000", padded or cut to 62 bytes
    std::string onlineValues;      // answer data of "E00000", padded or cut to 30 bytes
    std::map<int, std::string> files;  // file type -> contents served through "XS"/"XR"
    size_t blockSize = 512;        // data bytes per "xD" block
};

// The recorder's answers to request payloads, with the state of a file
// transfer in either direction. Not thread-safe; the serving loop owns it.
class RecorderDevice {
public:
    explicit RecorderDevice(RecorderConfig config);

    // The answer payload of a request payload.
    std::string Answer(const std::string& request);

    const std::map<int, std::string>& ReceivedFiles() const { return m_received; }
    const RecorderConfig& Config() const { return m_config; }

private:
    std::string StartSending(const std::string& request);
    std::string NextBlock();
    std::string StartReceiving(const std::string& request);
    std::string TakeBlock(const std::string& request);
    std::string FinishReceiving();

    RecorderConfig m_config;
    // Sending a file ("XS"/"XR").
    const std::string* m_sending = nullptr;
    size_t m_sendOffset = 0;
    unsigned m_blockIndex = 0;
    // Receiving a file ("XF"/"XD"/"XE").
    int m_receivingType = -1;
    std::string m_receiving;
    std::map<int, std::string> m_received;
};

// Decimal digits of value, right-aligned and zero-padded to width; a wider
// value keeps its lowest digits.
std::string Digits(size_t value, int width);

}  // namespace sim
