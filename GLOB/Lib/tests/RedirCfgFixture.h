#pragma once

#include "ConnCfgFixture.h"

#include "COMM/connections/Connection.h"
#include "COMM/core/CommResults.h"
#include "COMM/redirector/RedirConnTable.h"
#include "COMM/redirector/RedirPort.h"
#include "COMM/redirector/RedirShared.h"
#include "Lib/conncfg/ReDirConnectionCfg.h"
#include "PLATFORM/testing/LoopbackListener.h"
#include "SIM/commsrv/TestCommServer.h"
#include "SIM/remotemain/RemoteMainPeer.h"

#include <memory>
#include <string>

// A redirector configuration on the loopback: the test communication server
// on a free port, and the remote main program as its client.
class RedirCfg : public cfgtest::ConnCfgTest {
protected:
    static void SetUpTestSuite()
    {
        plat::testing::LoopbackListener probe;
        s_port = probe.Port();
        CRedirPort::SetRedirServiceID(s_port);
    }
    static void TearDownTestSuite() { CReDirConnectionCfg::SetServiceName("ZebRedir"); }

    RedirCfg()
    {
        CConnection::SetSharedDeviceTable(&redir::DevConnsShared());
        EXPECT_TRUE(server.Start());
        CReDirConnectionCfg::SetServiceName(std::to_string(s_port));
        cfg = static_cast<CReDirConnectionCfg*>(manager->GetConnectionCfg(ConnTypeRedirector));
        cfg->Settings().IPAddress = "127.0.0.1";
        cfg->Settings().DeviceID = 5;
    }
    ~RedirCfg() override
    {
        Delete(cfg);
        peer.reset();
        server.Stop();
    }

    void StartPeer(sim::RemoteMainOptions options)
    {
        peer.reset();
        peer = std::make_unique<sim::RemoteMainPeer>(std::move(options));
        ASSERT_EQ(peer->Start("127.0.0.1"), comm::kOk);
    }

    static inline WORD s_port = 0;
    plat::testing::TempDir runtime;
    plat::testing::ScopedEnv runtimeDir{"XDG_RUNTIME_DIR", runtime.Path()};
    sim::TestCommServer server;
    std::unique_ptr<sim::RemoteMainPeer> peer;
    CReDirConnectionCfg* cfg = nullptr;
};

