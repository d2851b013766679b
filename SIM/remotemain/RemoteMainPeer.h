#pragma once

#include "COMM/core/CommTypes.h"
#include "PLATFORM/sync/Event.h"

#include <atomic>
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

struct RemoteMainOptions {
    std::vector<RemoteMainDevice> devices;
    DeviceListFault fault = DeviceListFault::None;
};

// The main program of another PC as a redirector peer: a client of the
// communication server that shares itself as application -26 and answers
// the device list request 511 from its configured list. Other requests get
// an empty reply.
class RemoteMainPeer {
public:
    static constexpr WORD kShareId = 0xFFE6;  // application -26
    static constexpr uint16_t kGetDevices = 511;
    static constexpr uint16_t kDeviceListReply = 610;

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
    std::thread m_thread;
};

}  // namespace sim
