#pragma once

#include "CommSrvTestSupport.h"

#include "PLATFORM/sync/Event.h"

#include <atomic>
#include <string>
#include <thread>

namespace srvtest {

// A client program that shares its application through the server: other
// callers reach it as target kTarget. It answers each request with as many
// bytes as the request's data asks (a decimal number), or takes requests and
// leaves them unanswered.
class SharedApp {
public:
    static constexpr WORD kShareId = 0xFFF0;
    static constexpr int kTarget = -16;

    enum class Answers { All, None };
    explicit SharedApp(Answers answers = Answers::All);
    // The data of a request for a reply of size bytes.
    static std::string Asking(size_t size) { return std::to_string(size); }
    ~SharedApp();
    SharedApp(const SharedApp&) = delete;
    SharedApp& operator=(const SharedApp&) = delete;

    // Whether the server knows the share (its packet went before a round trip).
    bool Shared() { return m_client.conn != nullptr && (m_client.Barrier(), m_shared); }
    int Taken() const { return m_taken; }
    // The program ends: its line to the server goes.
    void Leave();

private:
    void Serve();

    Client m_client;
    const Answers m_answers;
    bool m_shared = false;
    CEvent m_event{false, false};
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_taken{0};
    std::thread m_thread;
};

}  // namespace srvtest
