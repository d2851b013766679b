// A client asks the server to wait for calls on a modem line; callers dial
// in through other simulated modems, and a lost carrier leaves the line
// waiting for the next caller.
#include "CommSrvTestSupport.h"

#include "COMM/core/CommResults.h"
#include "COMM/ports/TAPIPort.h"
#include "COMM/tapi/ModemWaits.h"
#include "COMMSRV/server/SrvThread.h"
#include "PLATFORM/profile/KeyStore.h"
#include "SIM/modem/ModemOnPty.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace comm;
using namespace srvtest;

namespace {

constexpr int kModemGuardMs = 50;  // below the port's lowered guard time

void WriteModem(int index, const std::string& name, const std::string& device)
{
    const std::string key = "SOFTWARE\\Veltrax\\Zeb\\Modems\\" + std::to_string(index);
    plat::RegWriteString(HKEY_LOCAL_MACHINE, key, "Name", name);
    plat::RegWriteString(HKEY_LOCAL_MACHINE, key, "Device", device);
}

// The modem waits of this process, lowered for the simulated modems.
struct LoweredWaits {
    LoweredWaits()
    {
        ModemWaitsTp& w = ModemWaits();
        w.dialMs = 5000;
        w.dtrDropMs = 50;
        w.hangUpReplyMs = 300;
        w.guardMs = 400;  // above the simulated modem's, so the escape is over before ATH
    }
    ~LoweredWaits()
    {
        ModemWaitsTp& w = ModemWaits();
        w.dialMs = 60000;
        w.dtrDropMs = 1000;
        w.hangUpReplyMs = 1000;
        w.guardMs = 1000;
    }
};

// A caller's program: dials through its modem and talks over a framed link.
struct Caller {
    Caller(const char* line, const char* number)
    {
        port = std::make_unique<CTAPIPort>();
        EXPECT_EQ(port->Init(line), kOk);
        EXPECT_EQ(port->Open(number), kOk);
        EXPECT_EQ(port->CreateRedirConn(conn, 0, 0, -1), kOk);
        if (conn) {
            EXPECT_EQ(conn->StartDataTransfer(0), kOk);
        }
    }
    ~Caller()
    {
        if (conn)
            conn->StopDataTransfer();
    }
    std::unique_ptr<CTAPIPort> port;
    CRedirConnection* conn = nullptr;
};

}  // namespace

class ModemCallTest : public ServerEnvTest {
protected:
    void SetUp() override
    {
        // Modem 1 is a link, so that its line can be given a new modem.
        std::filesystem::create_symlink(answering.SlavePath(), modem1);
        WriteModem(0, "Modem 1", modem1);
        WriteModem(1, "Modem 2", first.SlavePath());
        WriteModem(2, "Modem 3", second.SlavePath());
        ASSERT_EQ(CTAPIPort::InitTAPIApp(), kOk);
        first.Modem().AddNumber("42", {sim::CallOutcome::Modem, 0, nullptr, &answering.Modem()});
        second.Modem().AddNumber("42", {sim::CallOutcome::Modem, 0, nullptr, &replacement.Modem()});
        server.Start();
    }

    LoweredWaits waits;
    sim::ModemOnPty answering{kModemGuardMs}, replacement{kModemGuardMs}, first{kModemGuardMs},
        second{kModemGuardMs};
    const std::string modem1 = registry.File("modem1");
    commsrv::CSrvThread server{true};
};

TEST_F(ModemCallTest, ACallerReachesTheServerAndTheLineWaitsAgainAfterItsCarrierGoes)
{
    Client owner;
    ASSERT_NE(owner.conn, nullptr);
    DWORD id = 0;
    ASSERT_EQ(owner.conn->RedirSrv_WaitForCall("CTAPIPORT", "Linename=Modem 1", id), kOk);
    EXPECT_NE(id, 0xFFFFFFFFu);
    ASSERT_TRUE(Eventually([&] { return !answering.Modem().Commands().empty(); }));  // its line is set up
    const size_t entries = server.EntryCount();
    {
        Caller caller("Linename=Modem 2", "42");
        ASSERT_NE(caller.conn, nullptr);
        EXPECT_EQ(caller.conn->RedirSrv_ReportAliveState(), kOk);
        // The server's line loses its carrier; the line's device now leads to another modem.
        std::filesystem::remove(modem1);
        std::filesystem::create_symlink(replacement.SlavePath(), modem1);
        answering.DropCarrier();
    }
    // The entry stays, its wait armed again: the next caller gets through.
    ASSERT_TRUE(Eventually([&] { return !replacement.Modem().Commands().empty(); }));
    Caller next("Linename=Modem 3", "42");
    ASSERT_NE(next.conn, nullptr);
    EXPECT_EQ(next.conn->RedirSrv_ReportAliveState(), kOk);
    EXPECT_EQ(server.EntryCount(), entries);
}
