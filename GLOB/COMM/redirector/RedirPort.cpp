/*
 * Settles which TCP port the communication server is reached on and gets a local server running
 * before the connection is opened. Init reads the configuration and passes the local or remote
 * choice to InitRedir, which picks the service port, calls StartCommServer for a local server and
 * then opens the TCP port. The chosen port number is shared by the whole process: once it is
 * nonzero, later calls use it without another lookup.
 */
#include "COMM/redirector/RedirPort.h"

#include "COMM/core/CommResults.h"
#include "COMM/core/Timing.h"
#include "COMM/redirector/RedirResults.h"
#include "COMM/redirector/RedirTiming.h"
#include "PLATFORM/net/LocalSocket.h"
#include "PLATFORM/net/Socket.h"
#include "PLATFORM/profile/KeyStore.h"
#include "PLATFORM/sync/ReadableWithin.h"
#include "PLATFORM/system/InstanceLock.h"
#include "PLATFORM/system/Spawn.h"

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

using namespace comm;

std::atomic<WORD> CRedirPort::m_RedirServiceID{0};

CRedirPort::CRedirPort() = default;

CRedirPort::~CRedirPort()
{
    Destroy();
}

void CRedirPort::SetRedirServiceID(WORD port)
{
    m_RedirServiceID = port;
}

DWORD CRedirPort::HoldAnyServicePort()
{
    WORD port = 0;
    if (DWORD err = CDLSocket::GetSSM()->HoldAnyPort(0, port))
        return err;
    m_RedirServiceID = port;
    return kOk;
}

DWORD CRedirPort::Init(const char* config)
{
    // A configuration is parsed only while no properties are set, so a second Init keeps the first
    // one's settings.
    if (config && m_Properties.IsEmpty()) {
        if (DWORD err = m_Properties.Parse(config))
            return err;
    }
    const bool remote = std::strtol(m_Properties.Get("UseRemoteRedirSrv").c_str(), nullptr, 10) != 0;
    return InitRedir(remote);
}

DWORD CRedirPort::InitRedir(bool remote)
{
    // 0 means that no port has been chosen yet. A number set beforehand by SetRedirServiceID or
    // HoldAnyServicePort therefore wins over the system's service table and the default.
    if (WORD known = m_RedirServiceID) {
        m_Properties.Set("ServiceID", std::to_string(known));
    } else {
        m_Properties.Set("ServiceID", "RedirServiceDefaultID");
        WORD port = kDefaultServiceID;
        uint16_t service = 0;
        if (plat::net::ServicePort(kServiceName, "tcp", service) == 0) {
            m_Properties.Set("ServiceID", std::string(kServiceName) + "/tcp");
            port = service;
        }
        m_RedirServiceID = port;
    }
    if (!remote) {
        if (DWORD err = StartCommServer())
            return err;
    }
    return InitTCP(m_RedirServiceID, 0, false);
}

std::string CommServerSocketPath()
{
    const std::string dir = plat::InstanceLock::RuntimeDir();
    return dir.empty() ? std::string() : dir + "/" + CRedirPort::kServerWindow;
}

namespace {

bool ServerRuns()
{
    // Never waits for the server to accept: a busy server, or the caller
    // itself, may be the one that would.
    return plat::net::LocalListening(CommServerSocketPath());
}

void Sleep(DWORD ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace

DWORD StartCommServer(int stopFd)
{
    if (ServerRuns())
        return kOk;
    std::string path;
    if (!plat::RegReadString(plat::Hive::LocalMachine, CRedirPort::kLocationKey, "", path) || path.empty())
        return kRedirServerNotRegistered;
    if (path.size() > 511)
        path.resize(511);
    if (!plat::SpawnDetached(path))
        return kRedirServerNotStarted;
    // The loop looks before it checks the time, so a server that appears during the last poll
    // still counts as started.
    const redir::Waits& waits = redir::RedirWaits();
    const DWORD start = Now();
    for (;;) {
        if (ServerRuns()) {
            // A listening socket shows that the server exists; the pause gives it a little longer
            // before the caller connects.
            Sleep(waits.serverGraceMs);
            return kOk;
        }
        if (Elapsed(start) >= waits.serverStartMs)
            return kRedirServerNotStarted;
        // This wait is also the pause between two looks, so a stop request ends it at once instead
        // of after the poll time.
        if (plat::ReadableWithin(stopFd, waits.serverPollMs))
            return kJobCancelled;
    }
}
