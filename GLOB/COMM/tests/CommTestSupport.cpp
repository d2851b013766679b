/*
 * Lets a test play both sides of a connection: it puts connections on a port, reads, echoes or
 * disturbs the far end of the line, and dictates what the protocol and the auto mode answer. The
 * echoing and noisy peers run a thread each, which their destructors stop and join, so the
 * descriptor they were given must stay open until then. What the echo thread and the scripted
 * protocol record is kept under a lock, and tests get copies of it.
 */
#include "CommTestSupport.h"

#include "COMM/core/CommResults.h"
#include "COMM/ports/Port.h"
#include "PLATFORM/sync/Event.h"
#include "PLATFORM/sync/Tick.h"
#include "PLATFORM/testing/FdIo.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace commtest {

std::string ReplyText(const CommResTp& res)
{
    return std::string(reinterpret_cast<const char*>(res.m_Reply.GetPtr()), res.m_Reply.GetSize());
}

// The connection joins the port only after Init succeeded; a failed one is destroyed and the
// caller gets nullptr.
TestConnection* TestConnection::Make(CPort* port, DWORD protocolId, int deviceAddress)
{
    auto* conn = new TestConnection;
    if (conn->Init(port, protocolId, deviceAddress, 0) != 0) {
        conn->Destroy();
        return nullptr;
    }
    port->AddConn(conn);
    return conn;
}

TestConnection* TestConnection::Make(CPort* port, CProtocol* protocol)
{
    auto* conn = new TestConnection;
    conn->Init(port, protocol, 1, 0);
    port->AddConn(conn);
    return conn;
}

// The limit covers the whole call, not each wait: with ms 5000 and 1200 gone, the next poll gets
// 3800. On timeout, end of stream or error it returns what has come so far, possibly nothing.
std::string Peer::Read(size_t n, DWORD ms)
{
    std::string out;
    const DWORD start = Millis();
    while (out.size() < n) {
        const DWORD elapsed = Millis() - start;
        if (elapsed >= ms)
            break;
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, int(ms - elapsed)) <= 0)
            break;
        char buf[4096];
        // Capped at the bytes still missing, so that later ones stay in the line for the next
        // Read.
        const ssize_t got = ::read(m_fd, buf, std::min(sizeof buf, n - out.size()));
        if (got <= 0)
            break;
        out.append(buf, size_t(got));
    }
    return out;
}

// Repeats after a partial write and gives up silently on an error.
void Peer::Write(const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            return;
        done += size_t(n);
    }
}

void Peer::Close()
{
    ::shutdown(m_fd, SHUT_RDWR);
}

EchoPeer::EchoPeer(int fd) : m_fd(fd)
{
    m_thread = std::thread([this] {
        while (!m_stop) {
            pollfd p{m_fd, POLLIN, 0};
            // The 50 ms limit bounds how long an idle thread takes to notice m_stop.
            if (::poll(&p, 1, 50) <= 0)
                continue;
            char buf[4096];
            const ssize_t n = ::read(m_fd, buf, sizeof buf);
            if (n <= 0)
                return;
            {
                // Recorded before the echo goes out, so a test that has the answer also finds the
                // request. One entry is one read: requests that arrive together share an entry.
                std::lock_guard guard(m_lock);
                m_requests.emplace_back(buf, size_t(n));
            }
            Peer(m_fd).Write(std::string(buf, size_t(n)));
        }
    });
}

PtySerialPort::PtySerialPort()
{
    EXPECT_EQ(port.Init(("PortID=" + pty.SlavePath() + ",Baudrate=115200").c_str()), comm::kOk);
    EXPECT_EQ(port.Open(nullptr), comm::kOk);
}

NoisyPeer::NoisyPeer(int fd, std::string first, std::string piece)
    : m_thread([this, fd, first = std::move(first), piece = std::move(piece)] {
          // Writes never wait: noise that finds the line full is lost.
          plat::testing::WriteSome(fd, first.data(), first.size());
          // The wait is both the pause between pieces and the stop signal, so the destructor need
          // not sit out the 50 ms.
          while (m_stop.Wait(50) != WAIT_OBJECT_0)
              plat::testing::WriteSome(fd, piece.data(), piece.size());
      })
{
}

NoisyPeer::~NoisyPeer()
{
    m_stop.SetEvent();
    m_thread.join();
}

EchoPeer::~EchoPeer()
{
    m_stop = true;
    m_thread.join();
}

std::vector<std::string> EchoPeer::Requests()
{
    std::lock_guard guard(m_lock);
    return m_requests;
}

void EchoPeer::Clear()
{
    std::lock_guard guard(m_lock);
    m_requests.clear();
}

void ScriptedProtocol::Script(std::vector<TgOrder> orders)
{
    std::lock_guard guard(m_lock);
    m_orders.assign(orders.begin(), orders.end());
}

void ScriptedProtocol::SetDefault(TgOrder order)
{
    std::lock_guard guard(m_lock);
    m_default = order;
    m_hasDefault = true;
}

std::vector<DWORD> ScriptedProtocol::Checked()
{
    std::lock_guard guard(m_lock);
    return m_checked;
}

// Takes one scripted order per call, then falls back to the default. With two orders scripted, the
// third call gets m_default if set, else the whole length as payload.
DWORD ScriptedProtocol::CheckBuffer(BYTE*, DWORD length, TgOrder& order, uint64_t*)
{
    std::lock_guard guard(m_lock);
    m_checked.push_back(length);
    if (m_orders.empty()) {
        order = m_hasDefault ? m_default : TgOrder::Complete(0, length, length);
    } else {
        order = m_orders.front();
        m_orders.pop_front();
    }
    return 0;
}

bool ScriptedProtocol::KickCheckBuffer(BYTE*, DWORD, uint64_t)
{
    std::lock_guard guard(m_lock);
    // An empty m_checked means that no CheckBuffer call has come yet.
    if (m_checked.empty())
        ++m_kicksBeforeCheck;
    return m_kick;
}

// Copies the payload unframed. If it does not fit, the result is 1 and neither outLength nor the
// recorded address changes.
DWORD ScriptedProtocol::CreateTg(int deviceAddress, void* payload, DWORD payloadLength, BYTE* out, DWORD outSize,
                                 DWORD& outLength, uint64_t*)
{
    if (outSize < payloadLength)
        return 1;
    std::copy_n(static_cast<BYTE*>(payload), payloadLength, out);
    outLength = payloadLength;
    m_deviceAddress = deviceAddress;
    return 0;
}

ListAutoMode::ListAutoMode(CConnection* conn, std::vector<std::string> requests,
                           std::function<void(const std::string&)> log)
    : CAutoMode(conn), m_requests(std::move(requests)), m_log(std::move(log))
{
}

void ListAutoMode::GetNextRequestToSend(int& hold, CGlbMem*& request, CommResTp*& record)
{
    CAutoMode::GetNextRequestToSend(hold, request, record);
    // Without the transfer flag or with the list used up, hold becomes 0 and nothing is logged.
    // m_next only grows, so each request is handed out once.
    if (!(GetFlags() & kFlagTransfer) || m_next >= m_requests.size()) {
        hold = 0;
        return;
    }
    const std::string& next = m_requests[m_next++];
    m_log(next);
    // Buffer and record are members reused for every request: the next one handed out overwrites
    // the previous one.
    m_Buffer.SetSize(0);
    m_Buffer.AddTail(DWORD(next.size()), next.data());
    m_Res.Recycle(0);
    request = &m_Buffer;
    record = &m_Res;
}

LoweredWaits::LoweredWaits(DWORD idleWakeMs, DWORD sendDeadlineMs, DWORD threadStopMs)
{
    // These waits are shared by the library, so nested objects must go in reverse order for the
    // first values to return.
    comm::Waits& w = comm::LibraryWaits();
    m_idle = w.idleWakeMs.exchange(idleWakeMs);
    m_send = w.sendDeadlineMs.exchange(sendDeadlineMs);
    m_stop = w.threadStopMs.exchange(threadStopMs);
}

LoweredWaits::~LoweredWaits()
{
    comm::Waits& w = comm::LibraryWaits();
    w.idleWakeMs = m_idle;
    w.sendDeadlineMs = m_send;
    w.threadStopMs = m_stop;
}

DWORD Millis() { return GetTickCount(); }

}  // namespace commtest
