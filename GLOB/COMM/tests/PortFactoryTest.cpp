// Ports by class name and connections by protocol id, each class on a
// working peer: a pseudo-terminal, the simulated boards and modem.
#include "ModemTestSupport.h"
#include "OwnProcess.h"
#include "ProfiBusSim.h"

#include "COMM/connections/Connection.h"
#include "COMM/core/CommResults.h"
#include "COMM/ports/Port.h"
#include "COMM/ports/ProfiBusDPPort.h"
#include "COMM/ports/ProfiBusDPV1Port.h"
#include "COMM/ports/ProfiBusResults.h"
#include "COMM/ports/ProfiBusWaits.h"
#include "COMM/ports/SysSerialPort.h"
#include "COMM/ports/TAPIPort.h"
#include "COMM/ports/TCPPort.h"
#include "COMM/ports/TcpResults.h"
#include "COMM/redirector/RedirConnection.h"
#include "COMM/redirector/RedirPort.h"
#include "COMM/tapi/TAPIResults.h"
#include "COMM/window/DoranConnection.h"
#include "COMM/window/KorvenRConnection.h"
#include "PLATFORM/testing/PtyPair.h"
#include "PLATFORM/testing/ScopedEnv.h"
#include "PLATFORM/testing/TempDir.h"
#include "SIM/modem/ModemOnPty.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>

using namespace comm;
using namespace commtest;

namespace {

// One row of a creation table; made counts for rows whose result is kOk, the others carry kNone.
struct PortCase {
    const char* name;
    std::string config;
    DWORD result;
    std::type_index made;  // the exact class on success
};

void ExpectPorts(const std::vector<PortCase>& cases)
{
    for (const PortCase& c : cases) {
        // The pointer starts as a non-null dummy, so the null check on failure proves that the
        // factory cleared it and did not just leave it alone.
        CPort* port = reinterpret_cast<CPort*>(1);
        EXPECT_EQ(CPort::CreateAndInitPort(c.name, c.config.c_str(), port), c.result) << c.name << " " << c.config;
        // The caller owns a created port. On a failed row the pointer may still be the dummy 1,
        // which must not reach delete, so the expected result decides what is owned.
        std::unique_ptr<CPort> owned(c.result == kOk ? port : nullptr);
        if (c.result == kOk)
            EXPECT_EQ(std::type_index(typeid(*port)), c.made) << c.name;
        else
            EXPECT_EQ(port, nullptr) << c.name;
    }
}

// A filler for rows that fail; those rows check for a null pointer and do not look at the type.
const std::type_index kNone = typeid(void);

// The boards' simulators with board 1 carrying slaves 5 (DP) and 10 (DPV1).
class PortFactoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The wait is shared by the whole process, so exchange keeps the old value for TearDown
        // while it sets 300.
        m_activation = ProfiBusWaits().activationMs.exchange(300);
        dp.set_bus(1, 2, 93750);
        dp.AddSlave(5, {0x27, 0x57, 0x17});
        dpc2.add_slave(1, 10);
    }
    void TearDown() override
    {
        // The simulators are members and are destroyed after TearDown, so both port classes let go
        // of the board interface here, while the simulators still exist.
        CProfiBusDPPort::ReleaseAPI();
        CProfiBusDPV1Port::ReleaseAPI();
        ProfiBusWaits().activationMs = m_activation;
    }

    plat::testing::PtyPair pty;
    SimDPLib dp;
    SimDPC2Lib dpc2;

private:
    DWORD m_activation = 0;
};

}  // namespace

TEST_F(PortFactoryTest, PortsByClassName)
{
    const std::string serial = "PortID=" + pty.SlavePath() + ",Baudrate=9600";
    // Names match in either case, with or without the leading C and the trailing PORT: tcp and
    // CTCPPORT both give a CTCPPort. A PortID of Zad44 is refused whether the key comes first or
    // last and whether a blank or a tab precedes the value.
    ExpectPorts({
        {"tcp", "Service=5000", kOk, typeid(CTCPPort)},
        {"CTCPPORT", "Service=5000", kOk, typeid(CTCPPort)},
        {"SysSerial", serial, kOk, typeid(CSysSerialPort)},
        {"Serial", serial, kOk, typeid(CSysSerialPort)},
        {"serialport", serial, kOk, typeid(CSysSerialPort)},
        {"Serial", "PortID = Zad44", kUnknownPortClass, kNone},
        {"Serial", "Baudrate=9600,PortID=\tZad44", kUnknownPortClass, kNone},
        {"Redir", "UseRemoteRedirSrv=1", kOk, typeid(CRedirPort)},
        {"ProfibusDP", "BoardNr=1,ReadOnlyDevices=5", kOk, typeid(CProfiBusDPPort)},
        {"ProfibusDPV1", "BoardNr=1", kOk, typeid(CProfiBusDPV1Port)},
        {"CPROFIBUSDPV1PORT", "BoardNr=1", kOk, typeid(CProfiBusDPV1Port)},
        {"ProfibusDPV1", "BoardNr=9", kDPBadBoard, kNone},  // a failed Init hands out nothing
        {"tcp", "LocalAddr=1.2.3.4", kNoService, kNone},
        {"Zad44Serial", "", kUnknownPortClass, kNone},
        {"", "", kUnknownPortClass, kNone},  // becomes "PORT"
    });
    CPort* port = reinterpret_cast<CPort*>(1);
    // A null name is an invalid argument, whereas the empty name in the table counts as an unknown
    // class.
    EXPECT_EQ(CPort::CreateAndInitPort(nullptr, "", port), kInvalidArgument);
    EXPECT_EQ(port, nullptr);
}

TEST_F(PortFactoryTest, ProfibusPortsOpenOnTheSimulatedBoards)
{
    CPort* made = nullptr;
    ASSERT_EQ(CPort::CreateAndInitPort("ProfibusDP", "BoardNr=1,ReadOnlyDevices=5", made), kOk);
    std::unique_ptr<CPort> dpPort(made);
    EXPECT_EQ(dpPort->Open(nullptr), kOk);
    EXPECT_EQ(dpPort->Close(), kOk);
    // The variable can be used again because dpPort already owns the first port. Both owners go at
    // the end of the body, before TearDown releases the board interfaces.
    ASSERT_EQ(CPort::CreateAndInitPort("ProfibusDPV1", "BoardNr=1", made), kOk);
    std::unique_ptr<CPort> dpv1Port(made);
    // Here the slave is named when opening: 10 is the one the fixture put on board 1. The DP port
    // above has its slave in the configuration and opens with null.
    EXPECT_EQ(dpv1Port->Open("10"), kOk);
    EXPECT_EQ(dpv1Port->Close(), kOk);
}

// The modem manager reads its modem list once per process.
TEST(PortFactoryModemTest, ModemPortByLineName)
{
    // The keys must be in place before the first TAPI port is made, since a list already read
    // would not show Sim Modem. The fresh process makes sure that no earlier test has caused the
    // reading.
    EXPECT_IN_OWN_PROCESS({
        plat::testing::TempDir keys;
        plat::testing::ScopedEnv registry("ZEB_REGISTRY_DIR", keys.Path());
        sim::ModemOnPty modem(50);
        WriteModemKeys(0, "Sim Modem", modem.SlavePath());
        ExpectPorts({
            {"TAPI", "Linename=Sim Modem", kOk, typeid(CTAPIPort)},
            {"CTAPIPORT", "Linename=Sim Modem", kOk, typeid(CTAPIPort)},
            {"TAPI", "Linename=Other Modem", kTapiNoLineName, kNone},
        });
    });
}

TEST(PortFactoryConnTest, ConnectionsByProtocolId)
{
    CPort* made = nullptr;
    ASSERT_EQ(CPort::CreateAndInitPort("tcp", "Service=5000", made), kOk);
    std::unique_ptr<CPort> port(made);
    // Again a dummy value, so that null after each refusal is the work of CreateConn.
    CConnection* conn = reinterpret_cast<CConnection*>(1);
    // Id 8 and id 1234 fail with different codes, but both leave a null result and no connection
    // on the port.
    EXPECT_EQ(port->CreateConn(8, 1, 0, conn), kConnectionNotCreated);
    EXPECT_EQ(conn, nullptr);
    EXPECT_EQ(port->GetConnection(), nullptr);
    EXPECT_EQ(port->CreateConn(1234, 1, 0, conn), kUnknownProtocol);
    EXPECT_EQ(conn, nullptr);
    EXPECT_EQ(port->GetConnection(), nullptr);

    // Ids 0 and 1 share a class, so the type alone cannot tell them apart; the id read back
    // through GetInfo does.
    const struct {
        int id;
        std::type_index made;
    } cases[] = {
        {0, typeid(CDoranConnection)},
        {1, typeid(CDoranConnection)},
        {64, typeid(CKorvenRConnection)},
        {97, typeid(CConnection)},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(port->CreateConn(c.id, 3, 0, conn), kOk) << c.id;
        EXPECT_EQ(std::type_index(typeid(*conn)), c.made) << c.id;
        int protocolId = -1;
        conn->GetInfo(protocolId);
        EXPECT_EQ(protocolId, c.id);
        EXPECT_EQ(port->GetConnection(), conn) << c.id;
        // Each connection is destroyed before the next is made, so GetConnection has just the
        // current one to report.
        EXPECT_EQ(conn->Destroy(), kOk);
    }

    CRedirConnection* redir = nullptr;
    CPort* redirMade = nullptr;
    ASSERT_EQ(CPort::CreateAndInitPort("Redir", "UseRemoteRedirSrv=1", redirMade), kOk);
    std::unique_ptr<CPort> redirPort(redirMade);
    // Redirector connections come from a call of their own that fills a typed pointer, not from a
    // protocol id.
    ASSERT_EQ(redirPort->CreateRedirConn(redir, 0, 0, -1), kOk);
    EXPECT_EQ(redirPort->GetConnection(), redir);
    EXPECT_EQ(redir->Destroy(), kOk);
}
