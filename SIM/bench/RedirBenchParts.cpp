#include "SIM/bench/RedirBenchParts.h"

#include <chrono>

namespace sim {

RedirLink::RedirLink(const char* className, const std::string& config, const char* host, unsigned retryMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(retryMs);
    do {
        CPort* made = nullptr;
        if (CPort::CreateAndInitPort(className, config.c_str(), made) != 0)
            return;
        port.reset(made);
        if (port->Open(host) != 0 || port->CreateRedirConn(conn, 0, 0, -1) != 0 || conn->StartDataTransfer(0) != 0)
            conn = nullptr;
    } while (!conn && std::chrono::steady_clock::now() < end);
}

RedirLink::~RedirLink()
{
    if (conn)
        conn->StopDataTransfer();
}

RedirEcho::RedirEcho(CRedirConnection* conn) : m_conn(conn)
{
    conn->ShareApp(kEchoShare, 0, &m_event);
    m_thread = std::thread([this] {
        while (!m_stop) {
            m_event.Wait(INFINITE);
            WORD id = 0;
            std::unique_ptr<CGlbMem> data;
            while (m_conn->GetRequestToProcess(id, data) == 0 && id != 0)
                m_conn->SendReply(id, 0, std::move(data));
        }
    });
}

RedirEcho::~RedirEcho()
{
    m_stop = true;
    m_event.SetEvent();
    m_thread.join();
}

}  // namespace sim
