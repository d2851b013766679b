#pragma once

// The parts both redirector benchmarks run: a client link with its transfer
// running, and an application that echoes every request.

#include "COMM/ports/Port.h"
#include "COMM/redirector/RedirConnection.h"
#include "PLATFORM/sync/Event.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace sim {

constexpr WORD kEchoShare = 0xFFF0;

// One end of a redirector link; conn stays null when it could not be made.
// A server that is still starting is tried again for up to retryMs.
struct RedirLink {
    RedirLink(const char* className, const std::string& config, const char* host, unsigned retryMs = 0);
    ~RedirLink();
    RedirLink(const RedirLink&) = delete;
    RedirLink& operator=(const RedirLink&) = delete;

    std::unique_ptr<CPort> port;
    CRedirConnection* conn = nullptr;
};

// A request to the application that shares share (kEchoShare: the echo):
// the request's result, or kEchoDiffers when the reply is not the data sent.
constexpr DWORD kEchoDiffers = 0xFFFFFFFF;
DWORD AskEcho(CRedirConnection& conn, const std::string& data, DWORD timeoutMs, WORD share = kEchoShare);

// Shares share on conn and answers each request with its own data, or
// (answers false) takes each request and never answers it. With asksFirst
// (not 0) it asks that application the same before it answers.
class RedirEcho {
public:
    explicit RedirEcho(CRedirConnection* conn, WORD share = kEchoShare, bool answers = true, WORD asksFirst = 0);
    ~RedirEcho();
    RedirEcho(const RedirEcho&) = delete;
    RedirEcho& operator=(const RedirEcho&) = delete;

private:
    CRedirConnection* m_conn;
    CEvent m_event{false, false};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

}  // namespace sim
