#pragma once

#include "COMM/core/CommTypes.h"
#include "PLATFORM/system/InstanceLock.h"

#include <memory>
#include <string>

class CEvent;

namespace commsrv {

class CSrvThread;

// The server program: one instance per user, which runs the server thread
// until it is stopped or its last client went.
class CZeb_CommSrvApp {
public:
    CZeb_CommSrvApp();
    ~CZeb_CommSrvApp();
    CZeb_CommSrvApp(const CZeb_CommSrvApp&) = delete;
    CZeb_CommSrvApp& operator=(const CZeb_CommSrvApp&) = delete;

    enum class Started { kServing, kSecondInstance, kFailed };
    // commandLine: the program's arguments joined by blanks. A second
    // instance ends at once and quietly; one that cannot hold its lock,
    // socket or TCP port fails, and Failure tells what and why.
    Started InitInstance(const std::string& commandLine);
    const std::string& Failure() const { return m_Failure; }
    // Stops the server thread, waits for its end, releases the library and
    // then the instance lock. A thread that does not end within 10000 ms
    // ends the process with kExitServerHung.
    void ExitInstance();
    // Set when the server thread ended by itself.
    CEvent& ServerEnded();
    bool KeepRunning() const { return m_KeepRunning; }

private:
    // Started::kServing when this instance holds the lock.
    Started CheckSingleInstance();
    void WriteLocation();

    std::unique_ptr<CSrvThread> m_pSrvThread;
    plat::InstanceLock m_Mutex;
    bool m_KeepRunning = false;
    std::string m_Failure;
};

// The process's exit code when its server thread did not end in time.
constexpr int kExitServerHung = 3;

// Whether the upper-cased command line holds "/switch" or "-switch".
bool HasSwitch(const std::string& commandLine, const char* upperSwitch);

}  // namespace commsrv
