#pragma once

#include "COMM/core/CommTypes.h"
#include "PLATFORM/sync/Event.h"
#include "PLATFORM/system/InstanceLock.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class CConnection;
class CGlbMem;
class CPort;
class CRedirConnArray;
class CRedirConnection;
struct CommResTp;

namespace sim {

// A minimal communication server for tests, until the server program exists:
// it holds the server's instance lock, makes itself findable, accepts
// redirector clients on the service port and executes their server commands.
struct TestCommServerOptions {
    int discoveryDelayMs = 0;    // the discovery socket appears this late
    std::string location;        // written to the Location key when not empty
};

class TestCommServer {
public:
    explicit TestCommServer(TestCommServerOptions options = {});
    ~TestCommServer();
    TestCommServer(const TestCommServer&) = delete;
    TestCommServer& operator=(const TestCommServer&) = delete;

    // False when another instance runs (this one then does nothing).
    bool Start();
    void Stop();

    // Shares a device connection (protocol 97) to a recorder on a serial
    // line; 0 or the failing code.
    DWORD ShareRecorder(const std::string& devicePath, int address);
    // Connections accepted and still served.
    size_t Clients();
    // Executes one server command block; reply gets the reply block when the
    // command has reply parameters.
    DWORD ExecRedirCmd(CRedirConnection* conn, const CGlbMem* request, std::unique_ptr<CGlbMem>& reply);

private:
    struct Wait;

    void Run();
    bool ListenForNextCaller();
    void AcceptCaller();
    void ServeRequests();
    DWORD WaitForCall(CRedirConnection* conn, const std::string& text, DWORD& id);
    DWORD RevokeWait(CRedirConnection* conn, DWORD id, bool flag);

    TestCommServerOptions m_Options;
    plat::InstanceLock m_Lock;
    CEvent m_Stop{false, true};
    CEvent m_AppEvent{false, false};
    std::thread m_Thread;
    int m_Discovery = -1;

    // Owned by the server thread.
    std::unique_ptr<CRedirConnArray> m_Conns;
    CPort* m_pListener = nullptr;
    std::unique_ptr<CommResTp> m_ListenRes;
    CEvent m_ListenEvent{false, true};
    std::map<DWORD, std::unique_ptr<Wait>> m_Waits;
    DWORD m_NextWaitId = 1;

    std::mutex m_SharedLock;
    CPort* m_pDevicePort = nullptr;
    std::atomic<size_t> m_Clients{0};
};

}  // namespace sim
