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

    // commandLine: the program's arguments joined by blanks. False when the
    // program is to end at once (a second instance).
    bool InitInstance(const std::string& commandLine);
    // Stops the server thread, waits for its end, releases the library and
    // then the instance lock.
    void ExitInstance();
    // Set when the server thread ended by itself.
    CEvent& ServerEnded();
    bool KeepRunning() const { return m_KeepRunning; }

private:
    bool CheckSingleInstance();
    void WriteLocation();

    std::unique_ptr<CSrvThread> m_pSrvThread;
    plat::InstanceLock m_Mutex;
    bool m_KeepRunning = false;
};

// Whether the upper-cased command line holds "/switch" or "-switch".
bool HasSwitch(const std::string& commandLine, const char* upperSwitch);

}  // namespace commsrv
