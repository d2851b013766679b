#pragma once

#include "COMM/core/CommTypes.h"
#include "COMM/jobs/CommRes.h"
#include "PLATFORM/sync/Event.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class CRedirConnection;
class CRedirPort;

namespace remote {

class RequestHandOver;

// The waits of the proxy; tests lower them.
struct RedirProxyWaits {
    uint32_t aliveMs = 120000;  // the server hears from us at least this often
    uint32_t jobMs = 10000;     // the port's open and close jobs
    uint32_t lineMs = 2000;     // before each line is armed
    uint32_t threadMs = 10000;  // the request thread's end
};

// Makes the program reachable for programs on other PCs: it registers at the
// local communication server as application -26, asks the server to wait for
// calls on the chosen modem lines, and its request thread hands every request
// that arrives to the dispatcher and sends the reply back.
class RedirSrvProxy {
public:
    static constexpr const char* kProfileFile = "Redirector.ini";
    static constexpr const char* kSection = "TAPI";
    static constexpr const char* kEndMarker = "-180268-";
    static constexpr WORD kShareId = 0xFFE6;  // application -26
    static constexpr const char* kNoServer = "No ServerConnection established!";

    struct WaitingPort {
        std::string portType;  // always "TAPI"
        std::string lineName;
        DWORD waitId = 0;      // written when the wait is armed, used to revoke it
    };
    struct Item {
        std::string lineName;
        int checked = 0;
    };
    using ItemCollection = std::vector<Item>;

    // Reads "Redirector.ini".
    explicit RedirSrvProxy(RequestHandOver& handOver, RedirProxyWaits waits = {});
    // Stops the request thread and writes "Redirector.ini".
    ~RedirSrvProxy();
    RedirSrvProxy(const RedirSrvProxy&) = delete;
    RedirSrvProxy& operator=(const RedirSrvProxy&) = delete;

    // 0 when serving; else the failing step's code with nothing left running.
    // An open job that fails gives its result, one that does not end in time
    // 0x10008; detail then says so. Lines that cannot be armed do not stop the
    // start: their texts go into detail. 3 while serving already; 0x10018
    // when a stop ended it.
    DWORD StartSrv(std::string& detail);
    // A descriptor whose readability ends the start's waits (the program's
    // stop signals): the start then gives up with 0x10018.
    void StopStartOn(int fd) { m_StopFd = fd; }
    // The wait result for the request thread's end (0, or 258 when it still runs).
    DWORD StopSrv();
    bool IsRunning() const { return m_Running; }

    void LoadPortList();
    void SavePortList() const;
    const std::vector<std::unique_ptr<WaitingPort>>& PortList() const { return m_PortList; }

    // The modem lines of the system, checked when they are in the list.
    ItemCollection MakeItems() const;
    // The checked lines become the list; it takes effect at the next start.
    void TakeChoice(const ItemCollection& items);

private:
    void RequestThreadProc();
    // Takes one request and answers it; false when none was waiting.
    bool ProcessNextRequest();
    DWORD WaitForCalls(std::string& detail);
    // Waits for the open or close job; cancels it when the time passes or a
    // stop comes first.
    DWORD WaitForJob();
    // Waits for the request thread's end, serving hand-overs meanwhile.
    DWORD WaitForThreadEnd(uint32_t ms);
    void CloseConnection();

    RequestHandOver& m_HandOver;
    const RedirProxyWaits m_Waits;
    int m_StopFd = -1;
    CEvent m_JobEvent{false, false};
    CEvent m_RequestEvent{false, false};
    std::atomic<CRedirConnection*> m_pConn{nullptr};  // owned by the port
    std::unique_ptr<CRedirPort> m_pPort;
    CommResTp m_JobRes{&m_JobEvent};
    std::vector<std::unique_ptr<WaitingPort>> m_PortList;

    std::atomic<bool> m_Running{false};
    std::thread m_Thread;
    CEvent m_ThreadEnded{false, true};
};

}  // namespace remote
