// The communication server's core as a test program: started from the
// Location key, it runs until it is killed or its lifetime ends.
// Environment: ZEB_TESTSRV_DELAY_MS (the server starts this late),
// ZEB_TESTSRV_PORT (the redirector's service port), ZEB_TESTSRV_LIFETIME_MS.
// It leaves its process id in "testcommsrv.pid" in the runtime folder, so
// that a test can end it.
#include "COMM/redirector/RedirPort.h"
#include "PLATFORM/system/InfoSwitches.h"
#include "PLATFORM/system/InstanceLock.h"
#include "PLATFORM/system/ModulePath.h"
#include "SIM/commsrv/TestCommServer.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <unistd.h>
#include <thread>

namespace {

int EnvInt(const char* name, int fallback)
{
    const char* value = std::getenv(name);
    return value ? std::atoi(value) : fallback;
}

constexpr const char kUsage[] =
    "usage: zeb-testcommsrv   the communication server's core for tests, started from the Location key\n"
    "environment: ZEB_TESTSRV_DELAY_MS, ZEB_TESTSRV_PORT, ZEB_TESTSRV_LIFETIME_MS\n";

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && plat::IsInfoSwitch(argv[1])) {
        plat::AnswerInfoSwitch(argv[1], "zeb-testcommsrv", kUsage);
        return 0;
    }
    if (const int port = EnvInt("ZEB_TESTSRV_PORT", 0))
        CRedirPort::SetRedirServiceID(WORD(port));
    sim::TestCommServerOptions options;
    options.location = plat::ExecutablePath();
    sim::TestCommServer server(options);
    if (!server.Lock())
        return 1;  // a second instance ends at once
    std::ofstream(plat::InstanceLock::RuntimeDir() + "/testcommsrv.pid") << ::getpid() << "\n";
    // The discovery tests want a server that appears late.
    std::this_thread::sleep_for(std::chrono::milliseconds(EnvInt("ZEB_TESTSRV_DELAY_MS", 0)));
    server.Start();
    std::this_thread::sleep_for(std::chrono::milliseconds(EnvInt("ZEB_TESTSRV_LIFETIME_MS", 600000)));
    return 0;
}
