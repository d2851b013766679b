#pragma once

#include "COMM/connections/Connection.h"
#include "COMM/core/CommResults.h"
#include "COMM/redirector/RedirConnTable.h"
#include "COMM/redirector/RedirPort.h"
#include "COMM/redirector/RedirShared.h"
#include "Lib/conncfg/ReDirConnectionCfg.h"
#include "PLATFORM/testing/LoopbackListener.h"
#include "PLATFORM/testing/ScopedEnv.h"
#include "PLATFORM/testing/TempDir.h"
#include "SIM/commsrv/TestCommServer.h"
#include "SIM/remotemain/RemoteMainPeer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace cfgtest {

// The test communication server on a free loopback port as the redirector's
// service, in a runtime folder of its own, and the remote main program as its
// client once started. A suite picks the port once (SetUpTestSuite), as the
// redirector keeps its service id for the process.
class RedirLoopback {
public:
    static void ChoosePort()
    {
        plat::testing::LoopbackListener probe;
        s_port = probe.Port();
        CRedirPort::SetRedirServiceID(s_port);
    }
    static void ForgetPort() { CReDirConnectionCfg::SetServiceName("ZebRedir"); }
    static WORD Port() { return s_port; }

    RedirLoopback()
    {
        CConnection::SetSharedDeviceTable(&redir::DevConnsShared());
        EXPECT_TRUE(m_server.Start());
        CReDirConnectionCfg::SetServiceName(std::to_string(s_port));
    }
    ~RedirLoopback()
    {
        peer.reset();
        m_server.Stop();
    }
    RedirLoopback(const RedirLoopback&) = delete;
    RedirLoopback& operator=(const RedirLoopback&) = delete;

    void StartPeer(sim::RemoteMainOptions options)
    {
        peer.reset();
        peer = std::make_unique<sim::RemoteMainPeer>(std::move(options));
        ASSERT_EQ(peer->Start("127.0.0.1"), comm::kOk);
    }

    std::unique_ptr<sim::RemoteMainPeer> peer;

private:
    static inline WORD s_port = 0;
    plat::testing::TempDir m_runtime;
    plat::testing::ScopedEnv m_runtimeDir{"XDG_RUNTIME_DIR", m_runtime.Path()};
    sim::TestCommServer m_server;
};

}  // namespace cfgtest
