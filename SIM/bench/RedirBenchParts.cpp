/*
 * Opens a redirector link with its transfer running, and runs an application thread that answers
 * the requests it takes from a connection. AskEcho sends a request and compares the reply with
 * what it sent; the application thread uses it too when it must ask another application first. An
 * application does not own its connection, so it must be destroyed before the link that does.
 */
#include "SIM/bench/RedirBenchParts.h"

#include "COMM/jobs/CommRes.h"

#include <chrono>
#include <cstring>

namespace sim {

namespace {

constexpr DWORD kAskFirstMs = 10000;

}  // namespace

RedirLink::RedirLink(const char* className, const std::string& config, const char* host, unsigned retryMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(retryMs);
    do {
        CPort* made = nullptr;
        // A port that cannot be created ends the attempts at once; a failed open, connection or
        // transfer start is tried again until the time is over.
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

DWORD AskEcho(CRedirConnection& conn, const std::string& data, DWORD timeoutMs, WORD share)
{
    std::string bytes = data;
    CommResTp res;
    if (const DWORD result =
            conn.DoSWDevJob(bytes.data(), DWORD(bytes.size()), res, timeoutMs, nullptr, int16_t(share), 0, -1))
        return result;
    const bool same = res.m_Reply.GetSize() == data.size() &&
                      (data.empty() || std::memcmp(res.m_Reply.GetPtr(), data.data(), data.size()) == 0);
    return same ? 0 : kEchoDiffers;
}

RedirEcho::RedirEcho(CRedirConnection* conn, WORD share, bool answers, WORD asksFirst) : m_conn(conn)
{
    conn->ShareApp(share, 0, &m_event);
    m_thread = std::thread([this, answers, asksFirst] {
        while (!m_stop) {
            m_event.Wait(INFINITE);
            WORD id = 0;
            std::unique_ptr<CGlbMem> data;
            // Each wake-up drains the queue until id 0 or an error.
            while (m_conn->GetRequestToProcess(id, data) == 0 && id != 0) {
                if (!answers)
                    continue;
                DWORD result = 0;
                if (asksFirst != 0 && data)
                    result = AskEcho(*m_conn, std::string(reinterpret_cast<const char*>(data->GetPtr()), data->GetSize()),
                                     kAskFirstMs, asksFirst);
                m_conn->SendReply(id, result, std::move(data));
            }
        }
    });
}

RedirEcho::~RedirEcho()
{
    // The flag goes first, so that the thread woken by the event sees it and join returns.
    m_stop = true;
    m_event.SetEvent();
    m_thread.join();
}

}  // namespace sim
