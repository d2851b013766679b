#pragma once

#include "COMM/core/CommTypes.h"
#include "PLATFORM/system/InstanceLock.h"

#include <memory>
#include <mutex>
#include <string>

class CPort;

namespace commsrv {
class CSrvThread;
}

namespace sim {

// The communication server's core in a test's process: it holds the
// server's instance lock, makes itself findable, accepts redirector clients
// on the service port and executes their server commands. It keeps running
// after its last client.
struct TestCommServerOptions {
    std::string location;  // written to the Location key when not empty
};

class TestCommServer {
public:
    explicit TestCommServer(TestCommServerOptions options = {});
    ~TestCommServer();
    TestCommServer(const TestCommServer&) = delete;
    TestCommServer& operator=(const TestCommServer&) = delete;

    // Takes the instance lock and writes the location; false when another
    // instance runs (this one then does nothing).
    bool Lock();
    // Lock, then the server; false as Lock.
    bool Start();
    void Stop();

    // Shares a device connection (protocol 97) to a recorder on a serial
    // line; 0 or the failing code.
    DWORD ShareRecorder(const std::string& devicePath, int address);

private:
    TestCommServerOptions m_Options;
    plat::InstanceLock m_Lock;
    std::unique_ptr<commsrv::CSrvThread> m_pServer;

    std::mutex m_SharedLock;
    std::unique_ptr<CPort> m_pDevicePort;
};

}  // namespace sim
