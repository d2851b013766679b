#pragma once

#include "COMM/core/CommTypes.h"
#include "PLATFORM/Export.h"
#include "PLATFORM/net/SocketOption.h"
#include "PLATFORM/sync/Event.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

class COverlapped;
class CSrvSocketMap;
// Called when an overlapped control completes: error, bytes, record, flags.
using CompletionRoutine = void (*)(DWORD, DWORD, COverlapped*, DWORD);

// Network events of a socket, as EnumNetworkEvents reports them.
constexpr long FD_READ = 0x01;
constexpr long FD_WRITE = 0x02;
constexpr long FD_ACCEPT = 0x08;
constexpr long FD_CONNECT = 0x10;
constexpr long FD_CLOSE = 0x20;
constexpr int FD_READ_BIT = 0;
constexpr int FD_WRITE_BIT = 1;
constexpr int FD_ACCEPT_BIT = 3;
constexpr int FD_CONNECT_BIT = 4;
constexpr int FD_CLOSE_BIT = 5;

struct WSANETWORKEVENTS {
    long lNetworkEvents = 0;
    int iErrorCode[10] = {};
};

// The library's thin IPv4 socket. Every operation returns the WinSock error
// number (0 = success); callers translate it.
class ZEB_EXPORT CDLSocket {
public:
    // In the class: the system's own hostent and servent live globally.
    using hostent = plat::net::HostEntry;
    using servent = plat::net::ServiceEntry;

    CDLSocket() = default;
    ~CDLSocket();
    CDLSocket(const CDLSocket&) = delete;
    CDLSocket& operator=(const CDLSocket&) = delete;

    // type 1 stream, 2 datagram.
    DWORD Init(int type);
    int close(bool graceful);
    // Addresses in network order.
    int bind(WORD port, int address);
    // -1 when the service is unknown.
    int bind(const char* service, const char* protocol, DWORD address);
    int listen(int backlog);
    // The accepted connection goes to into, which closes what it held.
    int accept(CDLSocket& into, DWORD* fromAddress);
    // A new socket owns the accepted connection (null on an error).
    int accept(CDLSocket*& newSocket, DWORD* fromAddress);
    int connect(WORD port, DWORD address);
    // A dotted address, else a host name.
    int connect(WORD port, const char* host);
    // With a record, the bytes the socket does not take now wait in order in
    // the write queue of the record's port (the socket's), and the call gives
    // 997; the record completes when they are out. sent counts an immediate
    // completion only. Queued sends take no flags (10045). Never SIGPIPE.
    int send(const void* data, int len, int& sent, COverlapped* ov = nullptr, int flags = 0);
    // The host as connect reads it.
    int sendto(const void* data, int len, WORD port, const char* host, int flags = 0);
    // The first address of the host.
    int sendto(const void* data, int len, WORD port, const hostent* host, int flags = 0);
    // address in network order.
    int sendto(const void* data, int len, WORD port, DWORD address, int flags = 0);
    int recv(void* buf, int max, int& got);
    // Remembers which events EnumNetworkEvents reports and the event that
    // stands for them; mask 0 forgets both.
    int EventSelect(CEvent* event, long mask);
    // 10022 before any EventSelect.
    int EnumNetworkEvents(WSANETWORKEVENTS& events);
    // The same from the conditions (plat::WaitFdFlag) a wait on WaitFlags
    // just found: data that came is reported without a look at the socket.
    int EnumNetworkEvents(WSANETWORKEVENTS& events, short ready);
    // Poll conditions (plat::WaitFdFlag) that the selected events wait for.
    short WaitFlags() const;
    int PendingBytes(int& count);
    // Sent bytes the peer has not acknowledged yet, and bytes not sent yet.
    int UnsentBytes(int& count);
    // Bytes the peer acknowledged since the line opened.
    int AckedBytes(uint64_t& count);
    // The peer closed or reset the line and left nothing to read.
    bool PeerGone();
    // Levels, names and values as WinSock has them (plat::net::kSol*, kSo*).
    int setsockopt(int level, int name, const void* value, int len);
    // len: the buffer's size in, the value's size out.
    int getsockopt(int level, int name, void* value, int& len);
    // FIONBIO and FIONREAD; they complete at once, so a record or a
    // completion routine is refused (10045).
    int ioctl(DWORD code, void* in, DWORD inLen, void* out, DWORD outLen, DWORD* returned, COverlapped* ov,
              CompletionRoutine routine);

    bool IsValid() const { return m_Socket >= 0; }
    int Handle() const { return m_Socket; }

    // The last socket error of the calling thread (failures only set it).
    static int GetLastError();
    // The entry stays valid until the thread's next look-up of the same kind.
    static int gethostbyname(const char* name, hostent*& host);
    static int getservbyname(const char* name, const char* protocol, servent*& service);
    // A dotted address in network order; 0xFFFFFFFF when the text is none.
    static DWORD inet_addr(const char* text);
    // In parentheses: the C library may define these names as macros.
    static WORD(ntohs)(WORD value);
    static DWORD(htonl)(DWORD value);
    static DWORD ConnectECToEC(int wsaError);
    // The text of a WinSock error number.
    static std::string ErrorText(int wsaError);
    // "Error in TCP/IP: function() => text." with an optional remark; nothing for 0.
    static void LogError(const char* function, int wsaError, const char* remark = nullptr);
    // The sockets need no library to load.
    static DWORD LoadWinsockLib() { return 0; }
    // Drops the class-wide server-socket map; a socket still in use closes
    // with its last user.
    static void ReleaseAPI();
    static CSrvSocketMap* GetSSM();

protected:
    void Adopt(int fd);

private:
    // Read by other threads (a connection made on the port) while the port
    // thread may close it.
    std::atomic<int> m_Socket{-1};
    CEvent* m_pEvent = nullptr;
    long m_Mask = 0;
    bool m_Connecting = false;
};

// A listening socket that several ports waiting for calls on one port
// number share.
class ZEB_EXPORT CSrvSocket : public CDLSocket {
public:
    explicit CSrvSocket(bool closeOnRelease) : m_CloseOnRelease(closeOnRelease) {}
    virtual ~CSrvSocket() = default;

    CEvent& AcceptEvent() { return m_AcceptEvent; }

private:
    friend class CSrvSocketMap;
    int m_Users = 0;
    bool m_CloseOnRelease;
    CEvent m_AcceptEvent{false, false};
};

// One listening socket per TCP port number, shared and counted. The map and
// every waiting port hold references, so a socket lives as long as a user.
class ZEB_EXPORT CSrvSocketMap {
public:
    DWORD GetSrvSocket(WORD port, std::shared_ptr<CSrvSocket>& socket, DWORD address, bool closeOnRelease);
    // Listens on a port the system picks, kept for the waits on that port
    // that come later (not closed when they release it); its number in port.
    DWORD HoldAnyPort(DWORD address, WORD& port);
    void ReleaseSrvSocket(WORD port);
    std::shared_ptr<CSrvSocket> Lookup(WORD port);

private:
    std::mutex m_Lock;
    std::map<WORD, std::shared_ptr<CSrvSocket>> m_Sockets;
};
