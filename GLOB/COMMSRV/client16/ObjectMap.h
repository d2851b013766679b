#pragma once

#include "COMM/core/CommTypes.h"
#include "COMM/jobs/CommRes.h"

#include <map>
#include <memory>
#include <string>

class CConnection;
class CEvent;
class CPort;

namespace commsrv {

// A port that a 16-bit client opened, and its one open or close job.
struct CPortInfo {
    enum JobState { kNoJob = 0, kOpenPending = 1, kClosePending = 2 };

    CPortInfo(std::string name, std::string config, std::unique_ptr<CPort> port, CEvent* event);
    ~CPortInfo();

    // Whether the job record's job runs now.
    bool JobRunning() const;

    std::string m_PortName;
    std::string m_Config;
    std::string m_JobText;
    DWORD m_Status = 0;  // the job's caller word
    CommResTp m_Res;     // outlives the port, whose thread writes it
    std::unique_ptr<CPort> m_pPort;
    JobState m_JobState = kNoJob;
};

// What 16-bit clients opened, by the ids they were given: the ports' and
// the connections' object ids. Used on the server thread only.
class CObjectMap {
public:
    CObjectMap() = default;
    ~CObjectMap();
    CObjectMap(const CObjectMap&) = delete;
    CObjectMap& operator=(const CObjectMap&) = delete;

    // Opens the port of text ("NAME(config)"); its jobs signal event.
    DWORD OpenPort(const std::string& text, CEvent* event, DWORD& id);
    // 0x10003 when the id is unknown, 5 when it names a connection.
    DWORD GetPort(DWORD id, CPortInfo*& info);
    // 0x1000C when the id is unknown, 5 when it names a port.
    DWORD GetConn(DWORD id, CConnection*& conn);
    DWORD CreateConn(DWORD portId, int protocolId, int deviceAddress, int flushValue, DWORD& id);
    // A port with its connections, or a connection; refused with the reason
    // of a connection that cannot be destroyed. An unknown id gives 0.
    DWORD Close(DWORD id);
    // Closes everything, busy or not.
    void CloseAll();

    template <class F> void ForEachPort(F fn)
    {
        for (auto& [id, info] : m_Ports)
            fn(id, *info);
    }

private:
    // The mapped connections on a port.
    std::map<DWORD, CConnection*> ConnectionsOn(const CPort* port);

    std::map<DWORD, std::unique_ptr<CPortInfo>> m_Ports;
    std::map<DWORD, CConnection*> m_Conns;  // each deleted with its port at the latest
};

}  // namespace commsrv
