#include "SIM/commsrv/TestCommServer.h"

#include "COMM/config/PropertyMap.h"
#include "COMM/connections/Connection.h"
#include "COMM/core/CommResults.h"
#include "COMM/jobs/CommRes.h"
#include "COMM/ports/Port.h"
#include "COMM/redirector/RedirConnArray.h"
#include "COMM/redirector/RedirConnection.h"
#include "COMM/redirector/RedirPort.h"
#include "COMM/redirector/RedirResults.h"
#include "PLATFORM/net/LocalSocket.h"
#include "PLATFORM/net/Socket.h"
#include "PLATFORM/profile/KeyStore.h"
#include "WVS/log/Log.h"
#include "WVS/memory/GlbMem.h"

#include <chrono>
#include <cstring>

using namespace comm;

namespace sim {

namespace {

constexpr WORD kCmdWaitForCall = 1;
constexpr WORD kCmdRevokeWait = 3;
constexpr WORD kCmdReportAlive = 5;
constexpr WORD kCmd16BitClient = 9;
constexpr DWORD kBlockHead = 8;
constexpr DWORD kNoWait = 0xFFFFFFFF;
constexpr DWORD kLoopWaitMs = 200;

DWORD Read32(const BYTE* p) { return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24; }

bool Contains(const std::string& text, const char* part)
{
    std::string upper = text;
    for (char& c : upper)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return upper.find(part) != std::string::npos;
}

}  // namespace

// A user port waiting for a call on behalf of a client connection.
struct TestCommServer::Wait {
    CRedirConnection* owner = nullptr;
    std::unique_ptr<CPort> port;
    CEvent event{false, true};
    CommResTp res{&event};
};

TestCommServer::TestCommServer(TestCommServerOptions options) : m_Options(std::move(options)) {}

TestCommServer::~TestCommServer()
{
    Stop();
}

bool TestCommServer::Start()
{
    if (!m_Lock.Acquire(CRedirPort::kServerWindow))
        return false;
    if (!m_Options.location.empty())
        plat::RegWriteString(plat::Hive::LocalMachine, CRedirPort::kLocationKey, "", m_Options.location);
    m_Stop.ResetEvent();
    // Callers may connect as soon as Start returns.
    m_Conns = std::make_unique<CRedirConnArray>();
    ListenForNextCaller();
    m_Thread = std::thread([this] { Run(); });
    return true;
}

void TestCommServer::Stop()
{
    if (!m_Thread.joinable())
        return;
    m_Stop.SetEvent();
    m_Thread.join();
    std::lock_guard<std::mutex> guard(m_SharedLock);
    delete m_pDevicePort;
    m_pDevicePort = nullptr;
    m_Lock.Release();
}

size_t TestCommServer::Clients()
{
    return m_Clients;
}

DWORD TestCommServer::ShareRecorder(const std::string& devicePath, int address)
{
    CPort* port = nullptr;
    const std::string config = "PortID=" + devicePath + ",Baudrate=115200,Framing=8N1";
    DWORD result = CPort::CreateAndInitPort("SysSerial", config.c_str(), port);
    if (result != kOk)
        return result;
    if ((result = port->Open(nullptr)) != kOk) {
        delete port;
        return result;
    }
    CConnection* conn = nullptr;
    if ((result = port->CreateConn(97, address, 0, conn)) != kOk) {
        delete port;
        return result;
    }
    conn->ShareDevice(address, nullptr, true);
    std::lock_guard<std::mutex> guard(m_SharedLock);
    delete m_pDevicePort;
    m_pDevicePort = port;
    return kOk;
}

void TestCommServer::Run()
{
    const auto discoveryAt =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(m_Options.discoveryDelayMs);
    for (;;) {
        if (m_Discovery < 0 && std::chrono::steady_clock::now() >= discoveryAt)
            m_Discovery = plat::net::LocalListen(CommServerSocketPath());
        CEvent* events[] = {&m_Stop, &m_ListenEvent, &m_AppEvent};
        plat::WaitFd fd{m_Discovery, plat::kFdReadable, 0};
        const DWORD wait = m_Discovery < 0 ? std::min<DWORD>(kLoopWaitMs, DWORD(m_Options.discoveryDelayMs))
                                           : kLoopWaitMs;
        const uint32_t which = plat::WaitForAny(events, std::span(&fd, m_Discovery >= 0 ? 1 : 0), wait);
        if (which == WAIT_OBJECT_0)
            break;
        if (m_Discovery >= 0 && (fd.ready & plat::kFdReadable)) {
            int caller = -1;
            if (plat::net::Accept(m_Discovery, caller, nullptr, nullptr) == 0)
                plat::net::Close(caller, false);
        }
        if (m_ListenEvent.Wait(0) == WAIT_OBJECT_0)
            AcceptCaller();
        ServeRequests();
    }
    m_Waits.clear();
    delete m_pListener;
    m_pListener = nullptr;
    m_Conns.reset();
    m_Clients = 0;
    if (m_Discovery >= 0) {
        plat::net::Close(m_Discovery, false);
        m_Discovery = -1;
    }
}

bool TestCommServer::ListenForNextCaller()
{
    m_ListenEvent.ResetEvent();
    m_ListenRes = std::make_unique<CommResTp>(&m_ListenEvent);
    DWORD result = CPort::CreateAndInitPort("CREDIRPORT", "UseRemoteRedirSrv=1", m_pListener);
    if (result == kOk)
        result = m_pListener->StartOpenJob(*m_ListenRes, nullptr);
    if (result != kOk) {
        zebutil::LogMsgLn(1, "TestCommServer - cannot listen for callers: 0x%X", result);
        delete m_pListener;
        m_pListener = nullptr;
        return false;
    }
    return true;
}

void TestCommServer::AcceptCaller()
{
    CPort* port = m_pListener;
    m_pListener = nullptr;
    CRedirConnection* conn = nullptr;
    // Made with the server's own target as its share, so that a request that
    // arrives before ShareApp below is queued for the server, not refused.
    if (port && m_ListenRes->m_EndResult == kOk &&
        port->CreateRedirConn(conn, short(CRedirConnection::kServerShareId), 0, -1) == kOk &&
        conn->StartDataTransfer(0) == kOk && conn->ShareApp(CRedirConnection::kServerShareId, 0, &m_AppEvent) == kOk) {
        m_Conns->AddConn(conn);
        ++m_Clients;
    } else {
        delete port;
    }
    ListenForNextCaller();
}

void TestCommServer::ServeRequests()
{
    for (;;) {
        CRedirConnection* conn = nullptr;
        DWORD result = kOk;
        WORD id = 0;
        std::unique_ptr<CGlbMem> data;
        m_Conns->GetNextActiveConn(conn, result, id, data);
        if (!conn)
            return;
        if (result != kOk) {
            // The client is gone: its waits and the connection go too.
            std::erase_if(m_Waits, [&](auto& entry) { return entry.second->owner == conn; });
            m_Conns->DestroyConnAndPort(conn);
            --m_Clients;
            continue;
        }
        std::unique_ptr<CGlbMem> reply;
        result = ExecRedirCmd(conn, data.get(), reply);
        conn->SendReply(id, result, std::move(reply));
    }
}

DWORD TestCommServer::ExecRedirCmd(CRedirConnection* conn, const CGlbMem* request, std::unique_ptr<CGlbMem>& reply)
{
    reply.reset();
    const uint64_t size = request ? request->GetSize() : 0;
    if (size <= 7 || size != kBlockHead + uint64_t(Read32(request->GetPtr() + 4))) {
        zebutil::LogMsgLn(1, "ExecRedirCmd - invalid structure.");
        return kRedirMalformed;
    }
    const BYTE* block = request->GetPtr();
    const WORD command = WORD(block[2] | block[3] << 8);
    const BYTE* params = block + kBlockHead;
    const DWORD length = DWORD(size - kBlockHead);
    DWORD result = kOk;
    bool hasReply = false;
    DWORD replyValue = 0;
    switch (command) {
    case kCmdWaitForCall:
        result = WaitForCall(conn, std::string(reinterpret_cast<const char*>(params), strnlen(
                                                   reinterpret_cast<const char*>(params), length)),
                             replyValue);
        hasReply = result == kOk;
        break;
    case kCmdRevokeWait:
        result = length < 5 ? kRedirMalformed : RevokeWait(conn, Read32(params), params[4] != 0);
        break;
    case kCmdReportAlive:
    case kCmd16BitClient:
        break;  // no housekeeping here: clients stay until their line breaks
    default:
        return kRedirUnknownCommand;
    }
    if (!hasReply)
        return result;
    reply = std::make_unique<CGlbMem>();
    const BYTE head[kBlockHead + 4] = {0, 0, BYTE(command + 1), BYTE((command + 1) >> 8), 4, 0, 0, 0,
                                       BYTE(replyValue), BYTE(replyValue >> 8), BYTE(replyValue >> 16),
                                       BYTE(replyValue >> 24)};
    if (!reply->AddTail(head, sizeof head)) {
        reply.reset();
        return kOutOfMemory;
    }
    return result;
}

DWORD TestCommServer::WaitForCall(CRedirConnection* conn, const std::string& text, DWORD& id)
{
    id = kNoWait;
    std::string name, config;
    ParsePortAndConfig(text.c_str(), name, config);
    if (Contains(name, "TCP") || Contains(name, "REDIR"))
        return kOk;
    auto wait = std::make_unique<Wait>();
    wait->owner = conn;
    CPort* port = nullptr;
    DWORD result = CPort::CreateAndInitPort(name.c_str(), config.c_str(), port);
    if (result != kOk)
        return result;
    wait->port.reset(port);
    if ((result = port->StartOpenJob(wait->res, nullptr)) != kOk)
        return result;
    id = m_NextWaitId++;
    m_Waits[id] = std::move(wait);
    return kOk;
}

DWORD TestCommServer::RevokeWait(CRedirConnection* conn, DWORD id, bool flag)
{
    auto it = m_Waits.find(id);
    if (id == kNoWait || it == m_Waits.end())
        return kOk;
    if (it->second->owner != conn)
        return kRedirWaitOwnedElsewhere;
    const DWORD ended = it->second->event.Wait(0) == WAIT_OBJECT_0 ? it->second->res.m_EndResult : kOk;
    if (flag || ended == kOk)
        m_Waits.erase(it);
    return kOk;
}

}  // namespace sim
