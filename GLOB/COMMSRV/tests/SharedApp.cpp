/*
 * Plays a program that shares its application and answers requests on a thread of its own. The
 * event handed to ShareApp wakes Serve, which empties the queue. Leave uses the same event to end
 * the thread before the connection goes.
 */
#include "SharedApp.h"

#include "COMM/core/CommResults.h"
#include "WVS/memory/GlbMem.h"

#include <memory>

namespace srvtest {

SharedApp::SharedApp(Answers answers) : m_answers(answers)
{
    if (!m_client.conn)
        return;
    m_shared = m_client.conn->ShareApp(kShareId, 0, &m_event) == comm::kOk;
    m_thread = std::thread([this] { Serve(); });
}

SharedApp::~SharedApp()
{
    Leave();
}

void SharedApp::Leave()
{
    // Set before the event: a thread woken first could see no stop and wait forever.
    m_stop = true;
    m_event.SetEvent();
    if (m_thread.joinable())
        m_thread.join();
    if (m_client.conn)
        m_client.conn->StopDataTransfer();
    m_client.port.reset();
    m_client.conn = nullptr;
}

void SharedApp::Serve()
{
    while (!m_stop) {
        m_event.Wait(INFINITE);
        WORD id = 0;
        std::unique_ptr<CGlbMem> data;
        // One wake may stand for several requests, so they are taken until the id is 0.
        while (!m_stop && m_client.conn->GetRequestToProcess(id, data) == comm::kOk && id != 0) {
            ++m_taken;
            if (m_answers == Answers::None)
                continue;
            const std::string asked(reinterpret_cast<const char*>(data->GetPtr()), data->GetSize());
            auto reply = std::make_unique<CGlbMem>();
            reply->SetSize(DWORD(std::stoul(asked)));
            m_client.conn->SendReply(id, comm::kOk, std::move(reply));
        }
    }
}

}  // namespace srvtest
