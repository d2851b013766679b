#pragma once

// The communication server program built beside the running one, on a
// loopback service port it takes itself, with a runtime folder and key store
// of its own; the redirector clients of this process reach it.

#include "PLATFORM/testing/ChildProcess.h"
#include "PLATFORM/testing/ScopedEnv.h"
#include "PLATFORM/testing/TempDir.h"
#include "SIM/bench/RedirBenchParts.h"

#include <cstdint>
#include <memory>

namespace sim {

class CommServerProgram {
public:
    // maxDescriptors, when not 0, is the server's limit of open descriptors.
    explicit CommServerProgram(int maxDescriptors = 0);
    CommServerProgram(const CommServerProgram&) = delete;
    CommServerProgram& operator=(const CommServerProgram&) = delete;

    // 0 when the server reported none within kStartMs.
    uint16_t Port() const { return m_port; }
    int Pid() const { return m_server.Pid(); }
    bool Running() { return m_server.Running(); }
    // Ends it with SIGTERM and waits for its end.
    void Stop();

    // How long a client tries again while the server starts: it makes its
    // socket before its service port listens.
    static constexpr unsigned kStartMs = 10000;

    // A client link over loopback; a server that is still starting is
    // tried again for up to retryMs.
    static std::unique_ptr<RedirLink> Link(unsigned retryMs = kStartMs);

private:
    // The port the server reports it took, within kStartMs; 0 when none.
    uint16_t ReportedPort();

    plat::testing::TempDir m_runtime, m_registry;
    plat::testing::ScopedEnv m_runtimeDir, m_registryDir;
    plat::testing::ScopedEnv m_anyPort, m_portFile;
    plat::testing::ChildProcess m_server;
    uint16_t m_port;
};

}  // namespace sim
