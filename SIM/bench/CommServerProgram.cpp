/*
 * Starts the server as a child process whose environment gives it temporary folders and a port
 * file, then polls that file until a port appears and hands the port to this process's redirector
 * clients. The environment must be in place before the child starts and the port is read after
 * that, so the order of the members matters.
 */
#include "SIM/bench/CommServerProgram.h"

#include "COMM/redirector/RedirPort.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <thread>

namespace sim {

CommServerProgram::CommServerProgram(int maxDescriptors)
    : m_runtimeDir("XDG_RUNTIME_DIR", m_runtime.Path()), m_registryDir("ZEB_REGISTRY_DIR", m_registry.Path()),
      m_anyPort("ZEB_REDIR_PORT", "0"), m_portFile("ZEB_REDIR_PORT_FILE", m_runtime.File("port")),
      m_server(plat::testing::BesideTestProgram("Zeb_CommSrv"), {"-DONTDESTROYONPARENTCLOSE"}, maxDescriptors),
      m_port(ReportedPort())
{
    CRedirPort::SetRedirServiceID(m_port);
}

uint16_t CommServerProgram::ReportedPort()
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartMs);
    for (; std::chrono::steady_clock::now() < end && m_server.Running();
         std::this_thread::sleep_for(std::chrono::milliseconds(10))) {  // the pace of the looks
        int port = 0;
        // The range check keeps the cast whole: 65536 would otherwise turn into 0.
        if (std::ifstream(m_runtime.File("port")) >> port && port > 0 && port <= 0xFFFF)
            return uint16_t(port);
    }
    return 0;
}

void CommServerProgram::Stop()
{
    m_server.Kill(SIGTERM);
}

std::unique_ptr<RedirLink> CommServerProgram::Link(unsigned retryMs)
{
    return std::make_unique<RedirLink>("CREDIRPORT", "UseRemoteRedirSrv=1", "127.0.0.1", retryMs);
}

}  // namespace sim
