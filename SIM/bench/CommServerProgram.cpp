#include "SIM/bench/CommServerProgram.h"

#include "COMM/redirector/RedirPort.h"
#include "PLATFORM/testing/LoopbackListener.h"

#include <csignal>
#include <string>

namespace sim {

CommServerProgram::CommServerProgram(int maxDescriptors)
    : m_runtimeDir("XDG_RUNTIME_DIR", m_runtime.Path()), m_registryDir("ZEB_REGISTRY_DIR", m_registry.Path()),
      m_port(plat::testing::FreeLoopbackPort()), m_portVariable("ZEB_REDIR_PORT", std::to_string(m_port)),
      m_server(plat::testing::BesideTestProgram("Zeb_CommSrv"), {"-DONTDESTROYONPARENTCLOSE"}, maxDescriptors)
{
    CRedirPort::SetRedirServiceID(m_port);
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
