/*
 * Runs a CSrvThread within this process and can share a device on a serial port. Start takes the
 * lock first, then creates the server; ShareRecorder opens the port and keeps it in m_pDevicePort.
 * Stop destroys the server before the device port and releases the lock last.
 */
#include "SIM/commsrv/TestCommServer.h"

#include "COMM/connections/Connection.h"
#include "COMM/core/CommResults.h"
#include "COMM/ports/Port.h"
#include "COMM/redirector/RedirPort.h"
#include "COMMSRV/server/SrvThread.h"
#include "PLATFORM/profile/KeyStore.h"


using namespace comm;

namespace sim {

TestCommServer::TestCommServer(TestCommServerOptions options) : m_Options(std::move(options)) {}

TestCommServer::~TestCommServer()
{
    Stop();
}

bool TestCommServer::Lock()
{
    if (m_Lock.IsHeld())
        return true;
    // Acquired before the registry is written, so a caller that does not get the lock leaves the
    // stored location as it is.
    if (!m_Lock.Acquire(CRedirPort::kServerWindow))
        return false;
    if (!m_Options.location.empty())
        plat::RegWriteString(plat::Hive::LocalMachine, CRedirPort::kLocationKey, "", m_Options.location);
    return true;
}

bool TestCommServer::Start()
{
    if (!Lock())
        return false;
    if (m_pServer)
        return true;
    m_pServer = std::make_unique<commsrv::CSrvThread>(true);
    m_pServer->Start();
    return true;
}

void TestCommServer::Stop()
{
    if (!m_pServer)
        return;
    m_pServer.reset();
    std::lock_guard<std::mutex> guard(m_SharedLock);
    m_pDevicePort.reset();
    m_Lock.Release();
}

DWORD TestCommServer::ShareRecorder(const std::string& devicePath, int address)
{
    CPort* port = nullptr;
    const std::string config = "PortID=" + devicePath + ",Baudrate=115200,Framing=8N1";
    DWORD result = CPort::CreateAndInitPort("SysSerial", config.c_str(), port);
    if (result != kOk)
        return result;
    // From here on each early return also destroys the port.
    std::unique_ptr<CPort> owned(port);
    if ((result = port->Open(nullptr)) != kOk)
        return result;
    CConnection* conn = nullptr;
    if ((result = port->CreateConn(97, address, 0, conn)) != kOk)
        return result;
    conn->ShareDevice(address, nullptr, true);
    // The same lock guards the port in Stop. A second call replaces the port kept before and so
    // destroys it.
    std::lock_guard<std::mutex> guard(m_SharedLock);
    m_pDevicePort = std::move(owned);
    return kOk;
}

}  // namespace sim
