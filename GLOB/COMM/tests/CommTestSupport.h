#pragma once

#include "COMM/connections/AutoMode.h"
#include "COMM/connections/Connection.h"
#include "COMM/core/CommTypes.h"
#include "COMM/core/Timing.h"
#include "COMM/jobs/CommRes.h"
#include "COMM/ports/SysSerialPort.h"
#include "COMM/protocols/Protocol.h"
#include "PLATFORM/sync/Event.h"
#include "PLATFORM/testing/PtyPair.h"
#include "PLATFORM/testing/TimeScale.h"

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CPort;

namespace commtest {

// The reply bytes a job has delivered.
std::string ReplyText(const CommResTp& res);

// A connection a test may make directly; it joins its port with AddConn.
class TestConnection : public CConnection {
public:
    // Made on the port with a protocol by id (15 when not given).
    static TestConnection* Make(CPort* port, DWORD protocolId = 15, int deviceAddress = 1);
    static TestConnection* Make(CPort* port, CProtocol* protocol);
    TestConnection() = default;
};

// The other end of a line: reads and writes with time limits.
class Peer {
public:
    explicit Peer(int fd) : m_fd(fd) {}
    // Reads until n bytes came or ms passed.
    std::string Read(size_t n, DWORD ms = 5000);
    void Write(const std::string& bytes);
    void Close();
    int Fd() const { return m_fd; }

private:
    int m_fd;
};

// Answers every request with the same bytes on a thread of its own and
// records the requests in the order they came.
class EchoPeer {
public:
    explicit EchoPeer(int fd);
    ~EchoPeer();
    std::vector<std::string> Requests();
    void Clear();

private:
    int m_fd;
    std::atomic<bool> m_stop{false};
    std::mutex m_lock;
    std::vector<std::string> m_requests;
    std::thread m_thread;
};

// A serial port at 115200 baud, open on a pseudo-terminal whose other end
// the test plays.
struct PtySerialPort {
    PtySerialPort();
    plat::testing::PtyPair pty;
    CSysSerialPort port;
};

// A hostile line: writes first, then piece every 50 ms, on a thread of its
// own until it goes.
class NoisyPeer {
public:
    NoisyPeer(int fd, std::string first, std::string piece);
    ~NoisyPeer();

private:
    CEvent m_stop{false, true};
    std::thread m_thread;
};

// A protocol whose verdicts the test chooses: each CheckBuffer answers with
// the next scripted order; when the script is empty, everything is payload.
class ScriptedProtocol : public CProtocol {
public:
    explicit ScriptedProtocol(WORD retries = 0, bool kick = true) : CProtocol(nullptr), m_retries(retries), m_kick(kick) {}

    void Script(std::vector<TgOrder> orders);
    // The verdict once the script is used up (default: everything is payload).
    void SetDefault(TgOrder order);
    int LastDeviceAddress() const { return m_deviceAddress; }
    // Lengths of the buffers CheckBuffer was given, in order.
    std::vector<DWORD> Checked();

    WORD NrOfFramingBytes() override { return 0; }
    WORD MaxNrRetries() override { return m_retries; }
    DWORD CheckBuffer(BYTE* data, DWORD length, TgOrder& order, uint64_t* callerValue) override;
    DWORD CreateTg(int deviceAddress, void* payload, DWORD payloadLength, BYTE* out, DWORD outSize,
                   DWORD& outLength, uint64_t* callerValue) override;
    bool KickCheckBuffer(BYTE* data, DWORD length, uint64_t callerValue) override;
    // Reads after which the job asked whether to check, before its first check.
    int KicksBeforeFirstCheck() const { return m_kicksBeforeCheck; }

private:
    WORD m_retries;
    bool m_kick;
    std::atomic<int> m_deviceAddress{-100};
    std::atomic<int> m_kicksBeforeCheck{0};
    std::mutex m_lock;
    bool m_hasDefault = false;
    TgOrder m_default;
    std::deque<TgOrder> m_orders;
    std::vector<DWORD> m_checked;
};

// An auto mode that hands out requests from a list while its transfer is
// enabled, and logs each one it hands out into a shared log.
class ListAutoMode : public CAutoMode {
public:
    ListAutoMode(CConnection* conn, std::vector<std::string> requests, std::function<void(const std::string&)> log);

    void GetNextRequestToSend(int& hold, CGlbMem*& request, CommResTp*& record) override;
    void RequestProcessed() override { ++m_processed; }
    int Processed() const { return m_processed; }
    using CAutoMode::ResetFlags;
    using CAutoMode::SetState;

private:
    std::vector<std::string> m_requests;
    size_t m_next = 0;
    std::function<void(const std::string&)> m_log;
    std::atomic<int> m_processed{0};
};

// Polls until pred holds or about 5 s passed (scaled for the build and machine).
template <class Pred>
bool Eventually(Pred pred)
{
    for (int i = 0, looks = plat::testing::ScaledMs(5000) / 10; i < looks; ++i) {
        if (pred())
            return true;
        CEvent(false, false).Wait(10);
    }
    return pred();
}

// Lowers the library's long waits for one test and restores them.
class LoweredWaits {
public:
    LoweredWaits(DWORD idleWakeMs, DWORD sendDeadlineMs, DWORD threadStopMs = 120000);
    ~LoweredWaits();

private:
    DWORD m_idle, m_send, m_stop;
};

// Milliseconds on the platform's clock, for measuring.
DWORD Millis();

}  // namespace commtest
