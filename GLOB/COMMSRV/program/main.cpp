// Zeb_CommSrv: the communication server program. It runs until SIGTERM or
// SIGINT, or until its last client went (unless -DONTDESTROYONPARENTCLOSE).
// ZEB_REDIR_PORT, when set, replaces the redirector's service port (tests).
#include "COMM/redirector/RedirPort.h"
#include "COMMSRV/app/CommSrvApp.h"
#include "PLATFORM/sync/Event.h"
#include "PLATFORM/system/StopSignals.h"
#include "WVS/log/Log.h"

#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    plat::IgnoreBrokenPipe();
    plat::StopSignals signals;  // before any thread starts
    if (const char* port = std::getenv("ZEB_REDIR_PORT"); port && *port)
        CRedirPort::SetRedirServiceID(WORD(std::strtoul(port, nullptr, 10)));

    std::string commandLine;
    for (int k = 1; k < argc; ++k)
        commandLine += (k > 1 ? " " : "") + std::string(argv[k]);
    commsrv::CZeb_CommSrvApp app;
    if (!app.InitInstance(commandLine))
        return 0;  // another instance runs
    CEvent* events[] = {&app.ServerEnded()};
    plat::WaitFd stop{signals.Fd(), plat::kFdReadable, 0};
    if (plat::WaitForAny(events, std::span(&stop, stop.fd >= 0 ? 1 : 0), INFINITE) == WAIT_OBJECT_0 + 1)
        zebutil::LogMsgLn("ZebCommSrv - ended by signal %d.", signals.Take());
    app.ExitInstance();
    return 0;
}
