/*
 * Starts and stops the communication server as a single instance. InitInstance takes the lock,
 * records the program's location, then starts the server thread and asks it for a start failure.
 * ExitInstance undoes this in reverse and also runs after a failed start and from the destructor.
 * The failure text is shared by the lock check and the thread start.
 */
#include "COMMSRV/app/CommSrvApp.h"

#include "COMM/ports/CommRelease.h"
#include "COMM/redirector/RedirPort.h"
#include "COMMSRV/server/SrvThread.h"
#include "PLATFORM/profile/KeyStore.h"
#include "PLATFORM/system/ModulePath.h"
#include "WVS/errors/ErrText.h"
#include "WVS/log/Log.h"

#include <cctype>
#include <cstdlib>
#include <system_error>

namespace commsrv {

namespace {

constexpr const char* kShortLocationKey = "Veltrax.Zeb16\\CommSrv32Loc";
constexpr DWORD kStopWaitMs = 10000;

}  // namespace

// Only the command line is converted, so upperSwitch must already be in upper case.
bool HasSwitch(const std::string& commandLine, const char* upperSwitch)
{
    std::string upper = commandLine;
    // The cast matters: toupper is undefined for negative values, which a plain char above 0x7F
    // can have.
    for (char& c : upper)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    const std::string name = upperSwitch;
    return upper.find("/" + name) != std::string::npos || upper.find("-" + name) != std::string::npos;
}

CZeb_CommSrvApp::CZeb_CommSrvApp() = default;

CZeb_CommSrvApp::~CZeb_CommSrvApp()
{
    ExitInstance();
}

CZeb_CommSrvApp::Started CZeb_CommSrvApp::CheckSingleInstance()
{
    if (m_Mutex.Acquire(CRedirPort::kServerWindow))
        return Started::kServing;
    // A refused lock without an error code means that another instance holds it; with a code, the
    // lock itself could not be used.
    if (m_Mutex.Error() == 0)
        return Started::kSecondInstance;
    const std::string path = plat::InstanceLock::LockPath(CRedirPort::kServerWindow);
    m_Failure = "lock \"" + (path.empty() ? std::string("(no runtime folder)") : path) +
                "\": " + std::generic_category().message(m_Mutex.Error());
    return Started::kFailed;
}

void CZeb_CommSrvApp::WriteLocation()
{
    const std::string path = plat::ExecutablePath();
    if (!plat::RegWriteString(HKEY_LOCAL_MACHINE, CRedirPort::kLocationKey, "", path))
        zebutil::LogErr("ZebCommSrv - cannot write the location key.");
    // No short form of a path here: the same path.
    if (!plat::RegWriteString(HKEY_CLASSES_ROOT, kShortLocationKey, "", path))
        zebutil::LogErr("ZebCommSrv - cannot write the short location key.");
}

CZeb_CommSrvApp::Started CZeb_CommSrvApp::InitInstance(const std::string& commandLine)
{
    // The check comes first, so a second instance leaves the registry keys alone and starts no
    // thread.
    if (const Started held = CheckSingleInstance(); held != Started::kServing)
        return held;
    zebutil::SetDefaultECLanguage(zebutil::LangGR);
    WriteLocation();
    // No windows here: the switch only shows that it was seen.
    if (HasSwitch(commandLine, "ENABLEUI"))
        zebutil::LogMsgLn("ZebCommSrv - ENABLEUI: the server has no user interface.");
    m_KeepRunning = HasSwitch(commandLine, "DONTDESTROYONPARENTCLOSE");
    m_pSrvThread = std::make_unique<CSrvThread>(m_KeepRunning);
    m_pSrvThread->Start();
    // The text is copied before ExitInstance destroys the thread object; an empty one means that
    // the server is up.
    m_Failure = m_pSrvThread->StartFailure();
    if (m_Failure.empty())
        return Started::kServing;
    ExitInstance();
    return Started::kFailed;
}

CEvent& CZeb_CommSrvApp::ServerEnded()
{
    // Valid only between a successful InitInstance and ExitInstance, since there is no thread
    // object outside that time.
    return m_pSrvThread->Ended();
}

void CZeb_CommSrvApp::ExitInstance()
{
    // The pointer is reset below, so a second call, such as the destructor's after an explicit
    // stop, skips the shutdown.
    if (m_pSrvThread) {
        // The library is released only after the thread let go of it. A
        // thread that hangs cannot be joined, and nothing it holds can be
        // released: the process ends without them.
        if (m_pSrvThread->StopSrvThread(kStopWaitMs) != WAIT_OBJECT_0) {
            zebutil::LogErr("ZebCommSrv - the server thread did not end within %u ms.", unsigned(kStopWaitMs));
            // _Exit runs no destructors or exit handlers, which could otherwise touch what the
            // hung thread still uses.
            std::_Exit(kExitServerHung);
        }
        m_pSrvThread->Join();
        m_pSrvThread.reset();
        ReleaseCommAPI();
    }
    // Released last, so that no new instance can take the lock while this one's thread is still
    // running.
    m_Mutex.Release();
}

}  // namespace commsrv
