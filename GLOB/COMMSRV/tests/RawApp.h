#pragma once

#include "RawCall.h"

#include <atomic>
#include <thread>

namespace srvtest {

// An application on a raw line to the server, shared as target, that
// echoes each request's data on one thread: it writes a reply whole before
// it reads the next request, as a simple single-threaded program does. Its
// socket's buffers may be set small (0: the system's). A silent one reads
// every request and answers none; a late one answers each afterMs after it came.
class RawApp {
public:
    enum class Answers { Echo, None };
    explicit RawApp(int target, int buffers = 0, Answers answers = Answers::Echo, int afterMs = 0);
    ~RawApp();
    RawApp(const RawApp&) = delete;
    RawApp& operator=(const RawApp&) = delete;

    // Whether the server knows the share (a keep-alive went round after it).
    bool Shared() const { return m_shared; }
    int Answered() const { return m_answered; }
    int Taken() const { return m_taken; }
    // Whether a reply could not be written whole, or the line ended.
    bool Failed() const { return m_failed; }

private:
    void Serve();

    RawCall m_line;
    const Answers m_answers;
    const int m_afterMs;
    bool m_shared = false;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_failed{false};
    std::atomic<int> m_answered{0};
    std::atomic<int> m_taken{0};
    std::thread m_thread;
};

}  // namespace srvtest
