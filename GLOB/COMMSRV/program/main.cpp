// Zeb_CommSrv: the communication server program. It runs until SIGTERM or
// SIGINT, or until its last client went (unless -DONTDESTROYONPARENTCLOSE).
// ZEB_REDIR_PORT, when set, replaces the redirector's service port (tests);
// 0 takes a free one, whose number (decimal, a line) the server writes to the
// file ZEB_REDIR_PORT_FILE names once it serves.
// Exit codes: 0 served or another instance serves, 1 the lock, socket or TCP
// port could not be held, 2 an unknown argument, 3 the server thread did not
// end within 10000 ms of the stop.
#include "COMM/redirector/RedirPort.h"
#include "COMMSRV/app/CommSrvApp.h"
#include "COMMSRV/app/CommandLine.h"
#include "PLATFORM/profile/AtomicFile.h"
#include "PLATFORM/sync/Event.h"
#include "PLATFORM/system/Descriptors.h"
#include "PLATFORM/system/InfoSwitches.h"
#include "PLATFORM/system/StopSignals.h"
#include "WVS/errors/ErrText.h"
#include "WVS/log/Log.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Answers --help, --version and unknown arguments; -1 when the server is to run.
int AnswerArguments(const commsrv::CommandLine& line)
{
    using Action = commsrv::CommandLine::Action;
    switch (line.action) {
    case Action::kHelp:
    case Action::kVersion:
        plat::AnswerInfoSwitch(line.action == Action::kHelp ? "--help" : "--version", "Zeb_CommSrv", commsrv::kUsage);
        return 0;
    case Action::kUnknownArgument:
        std::fprintf(stderr, "Zeb_CommSrv: unknown argument \"%s\"\n%s", line.unknown.c_str(), commsrv::kUsage);
        return 2;
    case Action::kServe:
        break;
    }
    return -1;
}

// ZEB_REDIR_PORT: empty when unset; "0" holds a free port at once, so no
// other socket can take it before the server waits for calls on it.
std::string ChooseServicePort()
{
    const char* port = std::getenv("ZEB_REDIR_PORT");
    if (!port || !*port)
        return {};
    const std::string text = port;
    if (text != "0")
        CRedirPort::SetRedirServiceID(WORD(std::strtoul(port, nullptr, 10)));
    else if (const DWORD err = CRedirPort::HoldAnyServicePort())
        return "TCP port 0: " + zebutil::GetErrText(err, zebutil::LangDefault);
    return {};
}

// Tells a test which port was taken for ZEB_REDIR_PORT=0.
void ReportServicePort()
{
    const char* port = std::getenv("ZEB_REDIR_PORT");
    const char* file = std::getenv("ZEB_REDIR_PORT_FILE");
    if (!port || std::string(port) != "0" || !file || !*file)
        return;
    if (!plat::ReplaceFileContents(file, std::to_string(CRedirPort::RedirServiceID()) + "\n"))
        zebutil::LogErr("ZebCommSrv - cannot write the port to %s.", file);
}

}  // namespace

int main(int argc, char** argv)
{
    const commsrv::CommandLine line = commsrv::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (const int answered = AnswerArguments(line); answered >= 0)
        return answered;

    plat::IgnoreBrokenPipe();
    plat::StopSignals signals;  // before any thread starts
    // Every call costs descriptors: the common soft limit admits too few.
    if (const int err = plat::RaiseDescriptorLimit())
        zebutil::LogErr("ZebCommSrv - cannot raise the descriptor limit - errno %d.", err);
    if (const std::string failure = ChooseServicePort(); !failure.empty()) {
        std::fprintf(stderr, "Zeb_CommSrv: cannot hold %s\n", failure.c_str());
        return 1;
    }

    commsrv::CZeb_CommSrvApp app;
    switch (app.InitInstance(line.switches)) {
    case commsrv::CZeb_CommSrvApp::Started::kSecondInstance:
        return 0;
    case commsrv::CZeb_CommSrvApp::Started::kFailed:
        std::fprintf(stderr, "Zeb_CommSrv: cannot hold %s\n", app.Failure().c_str());
        return 1;
    case commsrv::CZeb_CommSrvApp::Started::kServing:
        break;
    }
    ReportServicePort();
    CEvent* events[] = {&app.ServerEnded()};
    plat::WaitFd stop{signals.Fd(), plat::kFdReadable, 0};
    if (plat::WaitForAny(events, std::span(&stop, stop.fd >= 0 ? 1 : 0), INFINITE) == WAIT_OBJECT_0 + 1)
        zebutil::LogMsgLn("ZebCommSrv - ended by signal %d.", signals.Take());
    app.ExitInstance();
    return 0;
}
