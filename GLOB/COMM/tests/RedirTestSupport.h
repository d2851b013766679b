#pragma once

#include "COMM/core/CommResults.h"
#include "COMM/ports/Port.h"
#include "COMM/redirector/RedirConnection.h"
#include "PLATFORM/sync/Event.h"
#include "WVS/memory/GlbMem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace commtest {

// A redirector connection whose transfer runs, on a port of the given kind
// opened to address.
struct RedirEnd {
    RedirEnd(const char* kind, const std::string& config, const char* address)
    {
        CPort* made = nullptr;
        EXPECT_EQ(CPort::CreateAndInitPort(kind, config.c_str(), made), comm::kOk);
        port.reset(made);
        if (!port || port->Open(address) != comm::kOk)
            return;
        EXPECT_EQ(port->CreateRedirConn(conn, 0, 0, -1), comm::kOk);
        if (conn) {
            EXPECT_EQ(conn->StartDataTransfer(0), comm::kOk);
        }
    }
    ~RedirEnd()
    {
        if (conn)
            conn->StopDataTransfer();
    }
    std::unique_ptr<CPort> port;  // deletes the connection with it
    CRedirConnection* conn = nullptr;
};

// Client B's application: answers every request with its own data.
class EchoApp {
public:
    static constexpr WORD kShareId = 0xFFF0;  // application -16
    // Key 0: a client's server commands carry its share key, which the
    // server's own share (key 0) would not match.
    static constexpr DWORD kKey = 0;

    explicit EchoApp(CRedirConnection* conn, bool answer = true) : m_conn(conn), m_answer(answer)
    {
        EXPECT_EQ(conn->ShareApp(kShareId, kKey, &m_event), comm::kOk);
        m_thread = std::thread([this] { Run(); });
    }
    ~EchoApp()
    {
        m_stop = true;
        m_event.SetEvent();
        m_thread.join();
    }
    int Taken() const { return m_taken; }
    CEvent& Event() { return m_event; }

private:
    void Run()
    {
        while (!m_stop) {
            m_event.Wait(INFINITE);
            for (;;) {
                WORD id = 0;
                std::unique_ptr<CGlbMem> data;
                if (m_conn->GetRequestToProcess(id, data) != comm::kOk || id == 0)
                    break;
                ++m_taken;
                if (m_answer)
                    m_conn->SendReply(id, comm::kOk, std::move(data));
            }
        }
    }

    CRedirConnection* m_conn;
    bool m_answer;
    CEvent m_event{false, false};
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_taken{0};
    std::thread m_thread;
};

}  // namespace commtest
