#pragma once

#include "ConnCfgFixture.h"

#include "RedirLoopback.h"

#include <memory>

// A redirector configuration on the loopback: the test communication server
// on a free port, and the remote main program as its client.
class RedirCfg : public cfgtest::ConnCfgTest {
protected:
    static void SetUpTestSuite() { cfgtest::RedirLoopback::ChoosePort(); }
    static void TearDownTestSuite() { cfgtest::RedirLoopback::ForgetPort(); }

    RedirCfg()
    {
        cfg = static_cast<CReDirConnectionCfg*>(manager->GetConnectionCfg(ConnTypeRedirector));
        cfg->Settings().IPAddress = "127.0.0.1";
        cfg->Settings().DeviceID = 5;
    }
    ~RedirCfg() override { Delete(cfg); }

    void StartPeer(sim::RemoteMainOptions options) { redir.StartPeer(std::move(options)); }

    cfgtest::RedirLoopback redir;
    std::unique_ptr<sim::RemoteMainPeer>& peer = redir.peer;
    CReDirConnectionCfg* cfg = nullptr;
};
