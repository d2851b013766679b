#pragma once

// An application on a line of its own that does one thing at a time, as a
// simple single-threaded program does: it reads a whole request, then writes
// its whole reply (the request's data) before it reads on.

#include "SIM/bench/RawCaller.h"

#include <atomic>
#include <cstdint>
#include <thread>

namespace sim {

class WriteFirstApp {
public:
    // Shares shareId (negative) through the server on port.
    WriteFirstApp(uint16_t port, int shareId);
    ~WriteFirstApp();
    WriteFirstApp(const WriteFirstApp&) = delete;
    WriteFirstApp& operator=(const WriteFirstApp&) = delete;

    bool Shared() const { return m_shared; }

private:
    void Run();

    RawCaller m_line;
    bool m_shared = false;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

}  // namespace sim
