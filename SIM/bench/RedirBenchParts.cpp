#include "SIM/bench/RedirBenchParts.h"

#include "COMM/jobs/CommRes.h"

#include <chrono>
#include <cstring>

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

DWORD AskEcho(CRedirConnection& conn, const std::string& data, DWORD timeoutMs)
{
    std::string bytes = data;
    CommResTp res;
    if (const DWORD result =
            conn.DoSWDevJob(bytes.data(), DWORD(bytes.size()), res, timeoutMs, nullptr, int16_t(kEchoShare), 0, -1))
        return result;
    const bool same = res.m_Reply.GetSize() == data.size() &&
                      (data.empty() || std::memcmp(res.m_Reply.GetPtr(), data.data(), data.size()) == 0);
    return same ? 0 : kEchoDiffers;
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
