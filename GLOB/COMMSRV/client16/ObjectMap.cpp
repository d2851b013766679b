/*
 * Keeps the ports and connections of 16-bit clients under numeric ids. Ports are owned here
 * through their records, while connections are plain pointers that belong to their port. A
 * connection must therefore leave its map no later than its port is deleted, and Close and
 * CloseAll both follow that order. Lookups tell an unknown id from one that names the other kind
 * of object.
 */
#include "COMMSRV/client16/ObjectMap.h"

#include "COMM/config/PropertyMap.h"
#include "COMM/connections/Connection.h"
#include "COMM/ports/Port.h"
#include "COMMSRV/server/SrvResults.h"

using namespace comm;

namespace commsrv {

// The job's result record is tied to the status member of the same object, so the record must stay
// at one address; the map holds it by pointer.
CPortInfo::CPortInfo(std::string name, std::string config, std::unique_ptr<CPort> port, CEvent* event)
    : m_PortName(std::move(name)), m_Config(std::move(config)), m_Status(kStatusNone), m_Res(nullptr, &m_Status),
      m_pPort(std::move(port))
{
    // The event is shared by all ports of the map: a new record must not clear it.
    m_Res.m_pEvent = event;
}

CPortInfo::~CPortInfo() = default;

bool CPortInfo::JobRunning() const
{
    // A job counts as running for as long as the record holds its handle.
    return !m_Res.JobHndl().IsEmpty();
}

CObjectMap::~CObjectMap()
{
    CloseAll();
}

DWORD CObjectMap::OpenPort(const std::string& text, CEvent* event, DWORD& id)
{
    id = 0;
    std::string name, config;
    ParsePortAndConfig(text.c_str(), name, config);
    CPort* port = nullptr;
    if (DWORD err = CPort::CreateAndInitPort(name.c_str(), config.c_str(), port))
        return err;
    id = port->ObjectId();
    // The record takes ownership of the port, and erasing the map entry deletes it.
    m_Ports[id] = std::make_unique<CPortInfo>(name, config, std::unique_ptr<CPort>(port), event);
    return kOk;
}

DWORD CObjectMap::GetPort(DWORD id, CPortInfo*& info)
{
    info = nullptr;
    if (auto it = m_Ports.find(id); it != m_Ports.end()) {
        info = it->second.get();
        return kOk;
    }
    // An id found among the connections exists but is of the wrong kind, which gets its own code.
    return m_Conns.count(id) ? kNotAPortOrConnection : kNoSuchPortId;
}

DWORD CObjectMap::GetConn(DWORD id, CConnection*& conn)
{
    conn = nullptr;
    if (auto it = m_Conns.find(id); it != m_Conns.end()) {
        conn = it->second;
        return kOk;
    }
    return m_Ports.count(id) ? kNotAPortOrConnection : kNoSuchConnectionId;
}

DWORD CObjectMap::CreateConn(DWORD portId, int protocolId, int deviceAddress, int flushValue, DWORD& id)
{
    id = 0;
    CPortInfo* info = nullptr;
    if (DWORD err = GetPort(portId, info))
        return err;
    // Connections are created only on an open port; before that the request is refused and id
    // stays 0.
    if (!info->m_pPort->IsOpen())
        return kPortNotOpen;
    CConnection* conn = nullptr;
    if (DWORD err = info->m_pPort->CreateConn(protocolId, deviceAddress, flushValue, conn))
        return err;
    id = conn->ObjectId();
    m_Conns[id] = conn;
    return kOk;
}

// Returns a separate map, so that Close can erase from m_Conns while it walks the result.
std::map<DWORD, CConnection*> CObjectMap::ConnectionsOn(const CPort* port)
{
    std::map<DWORD, CConnection*> on;
    for (auto& [id, conn] : m_Conns) {
        CPort* its = nullptr;
        conn->GetInfo(its);
        if (its == port)
            on[id] = conn;
    }
    return on;
}

DWORD CObjectMap::Close(DWORD id)
{
    if (auto it = m_Conns.find(id); it != m_Conns.end()) {
        DWORD reason = 0;
        // A refusal changes nothing: the connection stays in the map and the client gets the
        // reason.
        if (!it->second->CanBeDestroyed(reason))
            return reason;
        it->second->Destroy();
        m_Conns.erase(it);
        return kOk;
    }
    auto port = m_Ports.find(id);
    // An unknown id counts as closed, so closing the same object twice succeeds.
    if (port == m_Ports.end())
        return kOk;
    const std::map<DWORD, CConnection*> conns = ConnectionsOn(port->second->m_pPort.get());
    // All connections are asked before the first is destroyed. If the second of three refuses, the
    // port and all three remain usable.
    for (auto& [connId, conn] : conns) {
        DWORD reason = 0;
        if (!conn->CanBeDestroyed(reason))
            return reason;
    }
    for (auto& [connId, conn] : conns) {
        conn->Destroy();
        m_Conns.erase(connId);
    }
    // Comes after the connections are gone, because erasing the record deletes the port they
    // depend on.
    m_Ports.erase(port);
    return kOk;
}

void CObjectMap::CloseAll()
{
    // A port deletes the connections on it.
    m_Conns.clear();
    m_Ports.clear();
}

}  // namespace commsrv
