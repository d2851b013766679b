#pragma once

#include "COMM/ports/DLSocket.h"
#include "COMM/ports/Port.h"

#include <atomic>
#include <memory>
#include <string>

// A port over one TCP connection: its open job connects to a host, or,
// without a host, waits for a call on the process's shared listening socket
// of its port number.
class ZEB_EXPORT CTCPPort : public CPort {
public:
    CTCPPort() = default;
    ~CTCPPort() override;

    DWORD Init(const char* config) override;
    DWORD InitTCP(WORD port, int localAddress, bool closeOnRelease);
    DWORD InitTCP(const char* service, const char* protocol, int localAddress, bool closeOnRelease);

    DWORD StartOpenJob(CommResTp& res, const char* host) override;
    DWORD StartCloseJob(CommResTp& res) override;
    DWORD Send(void* data, DWORD len, DWORD& sent, COverlapped* ov, int value) override;
    DWORD Rcv(void* buf, DWORD max, DWORD& got, int value) override;
    int CancelIO() override;
    DWORD Flush(bool send, bool receive, int value) override;
    DWORD MaxIdleTime() override { return 60000; }
    int ConvertToHndl() override { return m_Socket.Handle(); }
    void SetBufferSizes(int send, int receive) override;
    DWORD WaitForPortEv(DWORD ms, COverlapped* ov, bool* dataReady) override;
    bool UnsentOnLine(DWORD& bytes) override;
    void ResetLineOnClose() override { m_ResetOnClose = true; }
    void KeepLineAfterInputEnds() override { m_KeepAfterInputEnds = true; }
    bool InputEnded() override;
    bool AckedOnLine(uint64_t& bytes) override;
    virtual DWORD WriteBytesBlocking(const void* data, DWORD len, DWORD ms);

    // The port does nothing the process must release.
    static void ReleaseAPI() {}
    WORD TcpPortNumber() const { return m_TcpPort; }
    // Calls closed or reset unasked in a listening queue and dropped as they
    // were accepted, by any port, since the last ask; the asker logs them.
    static size_t TakeCallsEndedUnasked() { return s_CallsEndedUnasked.exchange(0); }

protected:
    void Do_Opening() override;
    void Do_WaitingForCall() override;
    void Do_Closing() override;
    void Do_DestroyPort() override;
    void WriteFailed(int err) override;
    int WriteLine(int fd, const BYTE* data, size_t len, size_t& written) override;
    void LineHungUp(short conditions) override;

    DWORD OnConnectionEstablished();
    DWORD LineOpened() override { return OnConnectionEstablished(); }
    void CloseLine() override { CloseSockHandle(); }
    void OpenPhaseCancelled() override { ReleaseListener(); }
    int CloseSockHandle();
    static WORD GetDefaultServiceID(const std::string& service, const char* protocol);

private:
    // Gives the shared listening socket back, when the port holds it.
    void ReleaseListener();
    // Stores a line failure; with leave, the port goes to closing.
    DWORD LineLost(DWORD code, bool leave);
    // The peer's input ended, all it sent read: the line is broken, unless it
    // is kept for what is still to be written. Under the port lock.
    DWORD PeerEndedInput();
    // A call just accepted whose caller closed or reset it, unasked, while it
    // waited in the listening queue: closed and counted, so it costs no set-up
    // and no log line of its own.
    bool DropCallGoneBeforeTaken();
    void MarkPeerClosed();

    static constexpr DWORD kDataArrived = 0x1;
    static constexpr DWORD kPeerClosed = 0x20;

    CDLSocket m_Socket;
    WORD m_TcpPort = 0;
    DWORD m_LocalAddr = 0;
    bool m_CloseOnRelease = false;
    DWORD m_NetFlags = 0;
    std::atomic<bool> m_PeerClosed{false};  // kPeerClosed, read without the lock
    std::atomic<bool> m_KeepAfterInputEnds{false};
    std::atomic<bool> m_ResetOnClose{false};  // for the line of this call only
    // Arrival is reported once until the data is read, as the event would be.
    bool m_ReadArmed = true;
    int m_LastSendError = 0;  // WinSock number of the last failed write
    // The listening socket while the port waits for a call; its own reference.
    std::shared_ptr<CSrvSocket> m_pSrvSocket;

    static std::atomic<DWORD> s_SendChunkLimit;
    static std::atomic<size_t> s_CallsEndedUnasked;
};
