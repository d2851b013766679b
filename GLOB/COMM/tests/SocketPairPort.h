#pragma once

#include "COMM/ports/Port.h"

#include <atomic>

// A port over one end of a socketpair, using the core's write queue and the
// real port thread; the test scripts the other end (PeerFd).
class SocketPairPort : public CPort {
public:
    static constexpr DWORD kLineClosedCode = 0x1FFFF;  // the peer closed its end

    struct Options {
        bool opensInPhases = false;     // open through state 2, connecting on ConnectNow
        bool breakClosesLine = false;   // a closed peer puts the port in state 6
        DWORD maxIdleMs = 100;
        int bufferBytes = 0;            // socket buffer sizes; 0 keeps the system's
    };

    explicit SocketPairPort(Options options);
    SocketPairPort() : SocketPairPort(Options()) {}
    ~SocketPairPort() override;

    int PeerFd() const { return m_peer; }
    // Lets a phased open connect on the thread's next step.
    void ConnectNow();
    // The next n sends take no bytes and report success.
    void TakeNothing(int n) { m_zeroWrites = n; }

    DWORD StartOpenJob(CommResTp& res, const char* cfg) override;
    DWORD StartCloseJob(CommResTp& res) override;
    DWORD Send(void* data, DWORD len, DWORD& sent, COverlapped* ov, int value) override;
    DWORD Rcv(void* buf, DWORD max, DWORD& got, int value) override;
    int CancelIO() override;
    DWORD Flush(bool send, bool receive, int value) override;
    DWORD MaxIdleTime() override { return m_options.maxIdleMs; }
    int ConvertToHndl() override { return LineDescriptor(); }

    int IdleRounds() const { return m_idleRounds; }
    // Held by a test, it keeps the port thread from going on.
    CCriticalSection& PortLock() { return m_PortCS; }

    using CPort::SetJobEndRes;
    using CPort::WriteFileBlocking;
    using CPort::SendPostProc;
    using CPort::RcvPostProc;

protected:
    void Do_Opening() override;
    void Do_WaitingForCall() override;
    void Do_Closing() override;
    void WriteFailed(int err) override { m_BrokenEC = kLineClosedCode; }
    void Do_Open_IdleProcessing() override
    {
        ++m_idleRounds;
        CPort::Do_Open_IdleProcessing();
    }

private:
    void OpenLine();
    void CloseLine();

    Options m_options;
    int m_peer = -1;
    std::atomic<bool> m_connect{false};
    std::atomic<bool> m_openCancelled{false};
    std::atomic<int> m_zeroWrites{0};
    std::atomic<int> m_idleRounds{0};
};
