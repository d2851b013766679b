#pragma once

#include "COMM/core/CommTypes.h"
#include "PLATFORM/sync/Event.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class CPort;
class CRedirConnection;

namespace sim {

// One device of the remote main program's list.
struct RemoteMainDevice {
    uint32_t id = 0;
    std::string name;         // up to 32 bytes; 32 leave no zero
    std::string voltage = "230 V";
    uint16_t frequency = 50;
};

// What the device list reply does wrong on purpose.
enum class DeviceListFault { None, OtherReplyCode, WrongLengthField, NoReply };

// What a device command does on the remote side: false for a device id the
// program does not know; else the command's result and its text buffer
// after the command (the request's text and what the command appended).
using RemoteCommandRun =
    std::function<bool(uint32_t id, uint32_t command, const std::string& text, uint32_t& result, std::string& out)>;

// What the reply to a device command does wrong on purpose.
enum class CommandFault { None, ShortPayload, TextBeyondData };

struct RemoteMainOptions {
    std::vector<RemoteMainDevice> devices;
    DeviceListFault fault = DeviceListFault::None;
    RemoteCommandRun runCommand;  // without it every id is unknown
    CommandFault commandFault = CommandFault::None;
    int replyDelayMs = 0;  // before every reply; Stop cuts it short
};

// A peer that answers the device list with these devices, or with the fault.
RemoteMainOptions DeviceListing(std::vector<RemoteMainDevice> devices, DeviceListFault fault = DeviceListFault::None);

// The main program of another PC as a redirector peer: a client of the
// communication server that shares itself as application -26 and answers
// the device list request 511 from its configured list, the transmission
// requests 515 and 516 with a head alone (code 100), and the device command
// request 551 (code 651) through the test's callback. Other requests get an
// empty reply.
class RemoteMainPeer {
public:
    static constexpr WORD kShareId = 0xFFE6;  // application -26
    static constexpr uint16_t kGetDevices = 511;
    static constexpr uint16_t kDeviceListReply = 610;
    static constexpr uint16_t kStartTransmission = 515;
    static constexpr uint16_t kStopTransmission = 516;
    static constexpr uint16_t kExecDevCmd = 551;
    static constexpr uint16_t kDoneReply = 100;
    static constexpr uint16_t kExecDevCmdReply = 651;
    static constexpr uint32_t kUnknownDevice = 0x70004;

    explicit RemoteMainPeer(RemoteMainOptions options);
    ~RemoteMainPeer();
    RemoteMainPeer(const RemoteMainPeer&) = delete;
    RemoteMainPeer& operator=(const RemoteMainPeer&) = delete;

    // Connects to the server on the host (its redirector service port) and
    // shares itself; 0 or the failing code.
    DWORD Start(const std::string& host);
    void Stop();

    // Requests taken, answered or not.
    int Requests() const { return m_requests; }
    // Every request as it came, head and body.
    std::vector<std::vector<uint8_t>> Received();
    // The mode of the last transmission start; -1 before one.
    int LastMode() const { return m_lastMode; }

    // The reply to a request, as this program sends it; empty for no reply.
    static std::vector<uint8_t> Answer(const RemoteMainOptions& options, const uint8_t* request, size_t size,
                                       bool& reply);

private:
    void Serve();

    RemoteMainOptions m_options;
    std::unique_ptr<CPort> m_port;  // deletes the connection with it
    CRedirConnection* m_conn = nullptr;
    CEvent m_event{false, false};
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_requests{0};
    std::atomic<int> m_lastMode{-1};
    std::mutex m_lock;
    std::condition_variable m_stopped;
    std::vector<std::vector<uint8_t>> m_received;
    std::thread m_thread;
};

}  // namespace sim
