/*
 * Wraps an IPv4 socket behind WinSock-style calls and shares listening sockets among ports that
 * wait on the same port number. Calls go to plat::net, and Track records a failing number for the
 * calling thread before handing it back. Events take two steps: EventSelect stores a mask that
 * WaitFlags turns into poll conditions, and EnumNetworkEvents turns the poll's findings back into
 * WinSock events, with m_Connecting marking a connect under way. Overlapped sends go through the
 * write queue of the record's port. CSrvSocketMap makes listeners on demand, counts their users
 * and closes them on the last release if their flag asks for it.
 */
#include "COMM/ports/DLSocket.h"

#include "COMM/core/CommResults.h"
#include "COMM/ports/Overlapped.h"
#include "COMM/ports/Port.h"
#include "COMM/ports/TcpResults.h"
#include "PLATFORM/net/Socket.h"
#include "WVS/log/Log.h"

#include <cstdio>
#include <span>

using namespace comm;
namespace net = plat::net;

namespace {

struct ErrorTextEntry {
    int number;
    const char* text;
};

constexpr ErrorTextEntry kErrorTexts[] = {
    {10004, "EINTR - Interrupted system call"},
    {10009, "EBADF - Bad file number"},
    {10013, "EACCES - Permission denied"},
    {10014, "EFAULT - Bad address"},
    {10022, "EINVAL - Invalid argument"},
    {10024, "EMFILE - Too many open files"},
    {10035, "EWOULDBLOCK - Operation would block"},
    {10036, "EINPROGRESS - Operation now in progress"},
    {10037, "EALREADY - Operation already in progress"},
    {10038, "ENOTSOCK - Socket operation on non-socket"},
    {10039, "EDESTADDRREQ - Destination address required"},
    {10040, "EMSGSIZE - Message too long"},
    {10041, "EPROTOTYPE - Protocol wrong type for socket"},
    {10042, "ENOPROTOOPT - Bad protocol option"},
    {10043, "EPROTONOSUPPORT - Protocol not supported"},
    {10044, "ESOCKTNOSUPPORT - Socket type not supported"},
    {10045, "EOPNOTSUPP - Operation not supported on socket"},
    {10046, "EPFNOSUPPORT - Protocol family not supported"},
    {10047, "EAFNOSUPPORT - Address family not supported by protocol family"},
    {10048, "EADDRINUSE - Address already in use"},
    {10049, "EADDRNOTAVAIL - Can't assign requested address"},
    {10050, "ENETDOWN - Network is down"},
    {10051, "ENETUNREACH - Network is unreachable"},
    {10052, "ENETRESET - Net dropped connection or reset"},
    {10053, "ECONNABORTED - Software caused connection abort"},
    {10054, "ECONNRESET - Connection reset by peer"},
    {10055, "ENOBUFS - No buffer space available"},
    {10056, "EISCONN - Socket is already connected"},
    {10057, "ENOTCONN - Socket is not connected"},
    {10058, "ESHUTDOWN - Can't send after socket shutdown"},
    {10059, "ETOOMANYREFS - Too many references, can't splice"},
    {10060, "ETIMEDOUT - Connection timed out"},
    {10061, "ECONNREFUSED - Connection refused"},
    {10062, "ELOOP - Too many levels of symbolic links"},
    {10063, "ENAMETOOLONG - File name too long"},
    {10064, "EHOSTDOWN - Host is down"},
    {10065, "EHOSTUNREACH - No Route to Host"},
    {10066, "ENOTEMPTY - Directory not empty"},
    {10067, "EPROCLIM - Too many processes"},
    {10068, "EUSERS - Too many users"},
    {10069, "EDQUOT - Disc Quota Exceeded"},
    {10070, "ESTALE - Stale NFS file handle"},
    {10071, "EREMOTE - Too many levels of remote in path"},
    {10091, "SYSNOTREADY - Network SubSystem is unavailable"},
    {10092, "VERNOTSUPPORTED - WINSOCK DLL Version out of range"},
    {10093, "NOTINITIALISED - Successful WSASTARTUP not yet performed"},
    {10101, "EDISCON - ?"},
    {11001, "HOST_NOT_FOUND - Host not found"},
    {11002, "TRY_AGAIN - Non-Authoritative Host not found"},
    {11003, "NO_RECOVERY - Non-Recoverable errors: FORMERR, REFUSED, NOTIMP"},
    {11004, "NO_DATA - Valid name, no data record of requested"},
};

std::mutex g_ssmLock;
std::unique_ptr<CSrvSocketMap> g_ssm;

// One set per thread, so a failure or look-up on one thread cannot overwrite what another is still
// reading.
thread_local int t_lastError = 0;
thread_local CDLSocket::hostent t_host;
thread_local CDLSocket::servent t_service;

// Every failing call leaves its number for GetLastError.
int Track(int err)
{
    if (err)
        t_lastError = err;
    return err;
}

// The address of a dotted text or a host name.
int Resolve(const char* host, DWORD& address)
{
    uint32_t a = 0;
    if (net::ParseDotted(host, a)) {
        address = a;
        return 0;
    }
    const int err = Track(net::ResolveHost(host, a));
    address = a;
    return err;
}

}  // namespace

CDLSocket::~CDLSocket() { close(true); }

DWORD CDLSocket::Init(int type)
{
    // The old socket is closed before the type is checked, so a call with a bad type still leaves
    // the object without a socket.
    close(true);
    if (type != 1 && type != 2)
        return kInvalidArgument;
    int fd = -1;
    if (int err = net::Open(type, fd)) {
        LogError("socket", err);
        return kSocketNotCreated;
    }
    m_Socket = fd;
    return kOk;
}

// Takes ownership of the descriptor: from here on close or the destructor gives it back.
void CDLSocket::Adopt(int fd)
{
    close(true);
    m_Socket = fd;
}

int CDLSocket::close(bool graceful)
{
    if (m_Socket < 0)
        return 0;
    // The platform call takes the opposite sense, so graceful false passes true.
    const int err = Track(net::Close(m_Socket, !graceful));
    // The descriptor is gone whatever close reported.
    m_Socket = -1;
    m_pEvent = nullptr;
    m_Mask = 0;
    m_Connecting = false;
    return err;
}

int CDLSocket::bind(WORD port, int address) { return Track(net::Bind(m_Socket, port, uint32_t(address))); }

int CDLSocket::bind(const char* service, const char* protocol, DWORD address)
{
    uint16_t port = 0;
    // The caller sees only -1 for a failed look-up; the actual number is left for GetLastError.
    if (Track(net::ServicePort(service, protocol, port)) != 0)
        return -1;
    return bind(port, int(address));
}

int CDLSocket::listen(int backlog) { return Track(net::Listen(m_Socket, backlog)); }

int CDLSocket::accept(CDLSocket& into, DWORD* fromAddress)
{
    int fd = -1;
    uint32_t from = 0;
    // On a failure into is not touched and keeps the connection it had.
    if (int err = Track(net::Accept(m_Socket, fd, &from, nullptr)))
        return err;
    into.Adopt(fd);
    if (fromAddress)
        *fromAddress = from;
    return 0;
}

int CDLSocket::accept(CDLSocket*& newSocket, DWORD* fromAddress)
{
    newSocket = nullptr;
    // The unique_ptr frees the new object when accept fails; after release() the caller must
    // delete it.
    auto made = std::make_unique<CDLSocket>();
    if (int err = accept(*made, fromAddress))
        return err;
    newSocket = made.release();
    return 0;
}

DWORD CDLSocket::inet_addr(const char* text)
{
    uint32_t address = 0;
    return net::ParseDotted(text, address) ? address : 0xFFFFFFFF;
}

// Network order is big-endian.
WORD(CDLSocket::ntohs)(WORD value)
{
    // Reading byte by byte gives the same result on any host byte order: bytes 0x1F 0x90 in memory
    // become 0x1F90, which is 8080.
    const auto* b = reinterpret_cast<const BYTE*>(&value);
    return WORD(b[0] << 8 | b[1]);
}

DWORD(CDLSocket::htonl)(DWORD value)
{
    DWORD out = 0;
    auto* b = reinterpret_cast<BYTE*>(&out);
    // Writes the highest byte first with shifts of 24, 16, 8 and 0, so 0x7F000001 is stored as 7F
    // 00 00 01 on any host.
    for (int i = 0; i < 4; ++i)
        b[i] = BYTE(value >> (24 - 8 * i));
    return out;
}

int CDLSocket::connect(WORD port, DWORD address)
{
    const int err = Track(net::Connect(m_Socket, port, address));
    // Would-block means that the connect goes on in the background. The flag makes WaitFlags ask
    // for writability and lets EnumNetworkEvents report the outcome once; a connect that finished
    // at once yields no FD_CONNECT.
    m_Connecting = err == net::kWouldBlock;
    return err;
}

int CDLSocket::connect(WORD port, const char* host)
{
    DWORD address = 0;
    if (int err = Resolve(host, address))
        return err;
    return connect(port, address);
}

int CDLSocket::send(const void* data, int len, int& sent, COverlapped* ov, int flags)
{
    sent = 0;
    if (len <= 0)
        return 0;
    // Without a record the socket is written directly, and sent may be less than len, so the
    // caller has to deal with the rest.
    if (!ov) {
        size_t n = 0;
        const int err = Track(net::Send(m_Socket, data, size_t(len), n, flags));
        sent = err ? 0 : int(n);
        return err;
    }
    if (flags)
        return Track(net::kOpNotSupported);
    // The port's write queue is what completes records in this library; the
    // record's port is the socket's (a TCP port), whose writer gives WinSock numbers.
    CPort* port = ov->Port();
    if (!port)
        return Track(net::kInvalid);
    DWORD n = 0;
    int err = 0;
    switch (port->WriteQueue().Write(m_Socket, static_cast<const BYTE*>(data), DWORD(len), ov, n, err)) {
    case CWriteQueue::Result::Done:
        sent = int(n);
        return 0;
    case CWriteQueue::Result::Queued:
        // Pending is returned like an error and also becomes the thread's last error, so callers
        // must tell it apart from a real failure. sent stays 0 here.
        return Track(net::kIoPending);
    case CWriteQueue::Result::Failed:
        break;
    }
    return Track(err);
}

int CDLSocket::sendto(const void* data, int len, WORD port, const char* host, int flags)
{
    if (len <= 0)
        return 0;
    DWORD address = 0;
    if (int err = Resolve(host, address))
        return err;
    return sendto(data, len, port, address, flags);
}

int CDLSocket::sendto(const void* data, int len, WORD port, const hostent* host, int flags)
{
    if (len <= 0)
        return 0;
    // The check comes first because front() on an empty list is undefined.
    if (!host || host->addresses.empty())
        return Track(net::kInvalid);
    return sendto(data, len, port, DWORD(host->addresses.front()), flags);
}

int CDLSocket::sendto(const void* data, int len, WORD port, DWORD address, int flags)
{
    if (len <= 0)
        return 0;
    return Track(net::SendTo(m_Socket, data, size_t(len), port, address, flags));
}

int CDLSocket::recv(void* buf, int max, int& got)
{
    size_t n = 0;
    const int err = Track(net::Recv(m_Socket, buf, size_t(max), n));
    got = int(n);
    return err;
}

int CDLSocket::EventSelect(CEvent* event, long mask)
{
    // Nothing is registered with the system and the event is not signalled here. Inside this class
    // the pointer just shows that a selection exists, so whoever waits must poll the socket with
    // WaitFlags.
    m_pEvent = mask ? event : nullptr;
    m_Mask = mask;
    return 0;
}

short CDLSocket::WaitFlags() const
{
    short flags = 0;
    // A waiting caller and a closing peer both show up as readability, so three events share one
    // poll condition.
    if (m_Mask & (FD_READ | FD_CLOSE | FD_ACCEPT))
        flags |= plat::kFdReadable;
    // A finished connect shows as writability. It is asked for only while the connect is pending,
    // because a connected socket is usually writable and a wait would return at once again and
    // again.
    if ((m_Mask & FD_WRITE) || ((m_Mask & FD_CONNECT) && m_Connecting))
        flags |= plat::kFdWritable;
    return flags;
}

int CDLSocket::EnumNetworkEvents(WSANETWORKEVENTS& events)
{
    events = WSANETWORKEVENTS();
    if (!m_pEvent)
        return Track(net::kInvalid);
    // Polls this one descriptor with a zero timeout, so the call does not block. With nothing
    // selected or nothing ready it returns success and an empty event set.
    plat::WaitFd fd{m_Socket, WaitFlags(), 0};
    if (fd.wanted == 0 ||
        plat::WaitForAny(std::span<CEvent* const>(), std::span(&fd, 1), 0) != WAIT_OBJECT_0)
        return 0;
    return EnumNetworkEvents(events, fd.ready);
}

int CDLSocket::EnumNetworkEvents(WSANETWORKEVENTS& events, short ready)
{
    events = WSANETWORKEVENTS();
    if (!m_pEvent)
        return Track(net::kInvalid);
    const bool failed = ready & (plat::kFdError | plat::kFdHangup);
    // A failed connect also counts as finished: FD_CONNECT is reported either way and the error
    // slot tells the outcome. Clearing m_Connecting first keeps it from being reported twice, and
    // other events wait for the next call.
    if ((m_Mask & FD_CONNECT) && m_Connecting && (ready & plat::kFdWritable || failed)) {
        m_Connecting = false;
        events.lNetworkEvents |= FD_CONNECT;
        net::PendingError(m_Socket, events.iErrorCode[FD_CONNECT_BIT]);
        return 0;
    }
    // A listening socket has no data to read, so readability means a caller to accept and the read
    // and close checks below are skipped.
    if (m_Mask & FD_ACCEPT) {
        if (ready & plat::kFdReadable)
            events.lNetworkEvents |= FD_ACCEPT;
        return 0;
    }
    if ((m_Mask & FD_WRITE) && (ready & plat::kFdWritable))
        events.lNetworkEvents |= FD_WRITE;
    // Past this point there is either something to read or an error or hangup. The latter goes on
    // even without readability, so that a broken line is still reported as FD_CLOSE.
    if (!(ready & plat::kFdReadable) && !failed)
        return 0;
    // Readable while the peer still sends: data came. Only a close or a
    // failure needs a look at what is left to read.
    if (!(ready & plat::kFdPeerClosed) && !failed) {
        events.lNetworkEvents |= FD_READ;
        return 0;
    }
    bool closed = false;
    const int err = net::PeerClosed(m_Socket, closed);
    // An orderly close gives FD_CLOSE with code 0, and a broken line gives it with the error
    // number. Would-block reports nothing. With no error and the line not yet closed, data is
    // left, so FD_READ comes first and the close follows on a later call once the data is read.
    if (closed || (err && err != net::kWouldBlock)) {
        events.lNetworkEvents |= FD_CLOSE;
        events.iErrorCode[FD_CLOSE_BIT] = closed ? 0 : err;
    } else if (!err) {
        events.lNetworkEvents |= FD_READ;
    }
    return 0;
}

int CDLSocket::PendingBytes(int& count) { return Track(net::PendingBytes(m_Socket, count)); }

int CDLSocket::UnsentBytes(int& count) { return Track(net::UnsentBytes(m_Socket, count)); }
int CDLSocket::AckedBytes(uint64_t& count) { return Track(net::AckedBytes(m_Socket, count)); }

bool CDLSocket::PeerGone()
{
    bool closed = false;
    const int err = net::PeerClosed(m_Socket, closed);
    // Would-block just means an idle line with nothing to read, so it does not count as gone.
    return closed || (err != 0 && err != net::kWouldBlock);
}

int CDLSocket::setsockopt(int level, int name, const void* value, int len)
{
    return Track(net::SetOption(m_Socket, level, name, value, len));
}

int CDLSocket::getsockopt(int level, int name, void* value, int& len)
{
    return Track(net::GetOption(m_Socket, level, name, value, len));
}

int CDLSocket::ioctl(DWORD code, void* in, DWORD inLen, void* out, DWORD outLen, DWORD* returned,
                     COverlapped* ov, CompletionRoutine routine)
{
    if (returned)
        *returned = 0;
    if (ov || routine)
        return Track(net::kOpNotSupported);
    uint32_t n = 0;
    const int err = Track(net::Control(m_Socket, code, in, inLen, out, outLen, n));
    // Written on failure too, so a caller that passes returned does not read a stale count.
    if (returned)
        *returned = n;
    return err;
}

int CDLSocket::GetLastError() { return t_lastError; }

int CDLSocket::gethostbyname(const char* name, hostent*& host)
{
    host = nullptr;
    if (int err = Track(net::LookupHost(name, t_host)))
        return err;
    host = &t_host;
    return 0;
}

int CDLSocket::getservbyname(const char* name, const char* protocol, servent*& service)
{
    service = nullptr;
    if (int err = Track(net::LookupService(name, protocol, t_service)))
        return err;
    service = &t_service;
    return 0;
}

DWORD CDLSocket::ConnectECToEC(int wsaError)
{
    // Would-block is no final result, so passing it in is treated as a caller's mistake. Network
    // down, timeout and refusal go back unlogged, while the other failures are logged with their
    // WinSock text first.
    switch (wsaError) {
    case 0:
        return kOk;
    case net::kWouldBlock:
        zebutil::LogMsgLn("TCP::ConnectECToEC - WSAEC == EWouldBlock!");
        return kInvalidArgument;
    case net::kNetDown:
        return kNetworkDown;
    case net::kNetUnreach:
    case net::kHostUnreach:
        LogError("connect", wsaError);
        return kUnreachable;
    case net::kNoBufs:
        LogError("connect", wsaError);
        return kNoBufferSpace;
    case net::kTimedOut:
        return kConnectionTimedOut;
    case net::kConnRefused:
        return kConnectionRefused;
    default:
        LogError("connect", wsaError);
        return kSocketError;
    }
}

std::string CDLSocket::ErrorText(int wsaError)
{
    if (wsaError == 0)
        return "OK";
    for (const ErrorTextEntry& e : kErrorTexts)
        if (e.number == wsaError)
            return e.text;
    // A number missing from the table still gives a usable text: 10099 becomes "ErrCode_10099".
    char text[32];
    std::snprintf(text, sizeof text, "ErrCode_%i", wsaError);
    return text;
}

void CDLSocket::LogError(const char* function, int wsaError, const char* remark)
{
    if (wsaError == 0)
        return;
    const std::string text = ErrorText(wsaError);
    if (remark)
        zebutil::LogMsgLn("Error in TCP/IP: %s() => %s.\r\n - %s.", function, text.c_str(), remark);
    else
        zebutil::LogMsgLn("Error in TCP/IP: %s() => %s.", function, text.c_str());
}

void CDLSocket::ReleaseAPI()
{
    std::lock_guard guard(g_ssmLock);
    // A pointer obtained from GetSSM dangles after this, so callers should fetch it anew and not
    // keep it. A later GetSSM call starts again with an empty map.
    g_ssm.reset();
}

CSrvSocketMap* CDLSocket::GetSSM()
{
    // The map is made on first use, and the lock makes threads that arrive together get the same
    // one.
    std::lock_guard guard(g_ssmLock);
    if (!g_ssm)
        g_ssm = std::make_unique<CSrvSocketMap>();
    return g_ssm.get();
}

namespace {

// The code of a bind, listen or select failure of a listening socket.
DWORD ServerSocketCode(const char* function, int err, const char* remark = nullptr)
{
    // Network down and exhausted buffers or descriptors have result codes of their own and are not
    // logged. The rest share kSocketError, so the log is where the cause can still be found.
    switch (err) {
    case net::kNetDown:
        return kNetworkDown;
    case net::kNoBufs:
    case net::kTooManyFiles:
        return kNoBufferSpace;
    default:
        CDLSocket::LogError(function, err, remark);
        return kSocketError;
    }
}

// A new listening socket on port (0: one the system picks).
DWORD MakeListener(WORD port, DWORD address, bool closeOnRelease, std::shared_ptr<CSrvSocket>& made)
{
    made = std::make_shared<CSrvSocket>(closeOnRelease);
    DWORD result = made->Init(1);
    // Linux refuses a port in TIME_WAIT without this.
    if (result == kOk)
        net::SetReuseAddress(made->Handle());
    if (result == kOk) {
        int err = made->bind(port, int(address));
        if (err == net::kAddrInUse) {
            if (net::SetReuseAddress(made->Handle()) != 0) {
                CDLSocket::LogError("setsockopt", err, "Bind() failed with AddrInUse, SetSockOpt(ReuseAddr) failed");
                result = kSocketError;
            } else if ((err = made->bind(port, 0)) != 0) {
                CDLSocket::LogError("bind", err, "Bind() failed second time - even after SetSockOpt(ReuseAddr)");
                result = kSocketError;
            }
        } else if (err) {
            char remark[64];
            std::snprintf(remark, sizeof remark, "Tried to bind to service %i", int(port));
            result = ServerSocketCode("bind", err, remark);
        }
    }
    if (result == kOk) {
        // A backlog of 1 or 2 suits an accept loop that never lags; callers
        // arriving in a crowd would wait out the kernel's connect retries.
        if (int err = made->listen(net::SystemBacklog()))
            result = ServerSocketCode("listen", err);
    }
    // Selected last, so just a listener that is bound and listening gets an accept event to wait
    // on.
    if (result == kOk)
        made->EventSelect(&made->AcceptEvent(), FD_ACCEPT);
    // A failure at any step closes the half-made socket and hands back a null pointer, so callers
    // need no cleanup.
    if (result != kOk) {
        if (made->close(true) != 0)
            zebutil::LogMsgLn("Failed to create Server socket");
        made.reset();
    }
    return result;
}

}  // namespace

DWORD CSrvSocketMap::GetSrvSocket(WORD port, std::shared_ptr<CSrvSocket>& socket, DWORD address,
                                  bool closeOnRelease)
{
    // Held while the listener is made as well, so two ports asking for the same number at once
    // cannot both try to bind it.
    std::lock_guard guard(m_Lock);
    socket.reset();
    if (auto found = m_Sockets.find(port); found != m_Sockets.end()) {
        // An existing listener is shared as it is: the address argument has no effect, and the
        // latest caller's closeOnRelease replaces the earlier setting.
        ++found->second->m_Users;
        found->second->m_CloseOnRelease = closeOnRelease;
        socket = found->second;
        return kOk;
    }
    std::shared_ptr<CSrvSocket> made;
    if (DWORD err = MakeListener(port, address, closeOnRelease, made))
        return err;
    // The user is counted before the listener enters the map; each successful call needs one
    // matching ReleaseSrvSocket.
    made->m_Users = 1;
    m_Sockets[port] = made;
    socket = made;
    return kOk;
}

DWORD CSrvSocketMap::HoldAnyPort(DWORD address, WORD& port)
{
    std::shared_ptr<CSrvSocket> made;
    if (DWORD err = MakeListener(0, address, false, made))
        return err;
    uint16_t bound = 0;
    // The system chose the number while binding port 0, so it has to be asked for before the
    // listener can be filed under it.
    if (int err = net::BoundPort(made->Handle(), bound)) {
        made->close(true);
        return ServerSocketCode("getsockname", err);
    }
    std::lock_guard guard(m_Lock);
    port = bound;
    // Filed with a user count of 0: the first GetSrvSocket for this port finds it and raises the
    // count to 1.
    m_Sockets[port] = made;
    return kOk;
}

void CSrvSocketMap::ReleaseSrvSocket(WORD port)
{
    // Takes over the map's reference, so the object outlives the erase and can be closed after the
    // lock is dropped.
    std::shared_ptr<CSrvSocket> gone;
    {
        std::lock_guard guard(m_Lock);
        auto found = m_Sockets.find(port);
        if (found == m_Sockets.end())
            return;
        // With two users the first release takes the count from 2 to 1 and stops here; the second
        // reaches 0 and closes the socket if the flag is set. Without the flag the listener stays
        // in the map, still listening, for a later GetSrvSocket.
        if (--found->second->m_Users > 0 || !found->second->m_CloseOnRelease)
            return;
        gone = found->second;
        m_Sockets.erase(found);
    }
    if (gone->close(true) != 0)
        zebutil::LogMsgLn("Failed to close listening Server socket");
    // Signalled after the close, so the woken thread already finds IsValid false.
    gone->AcceptEvent().SetEvent();  // wakes a waiter
}

std::shared_ptr<CSrvSocket> CSrvSocketMap::Lookup(WORD port)
{
    // The result is not counted as a user: it keeps the object alive, but ReleaseSrvSocket may
    // still close the socket in it. Null means no listener on that port.
    std::lock_guard guard(m_Lock);
    auto found = m_Sockets.find(port);
    return found == m_Sockets.end() ? nullptr : found->second;
}
