/*
 * Wraps IPv4 sockets of the system behind calls that report errors by WinSock number. Most
 * functions return 0 or such a number and hand results back through reference or pointer
 * arguments. Addresses stay in network byte order throughout, while ports are in host order and
 * are converted here. Sockets from Open and Accept are non-blocking, so kWouldBlock is an ordinary
 * answer that tells the caller to wait and try again.
 */
#include "PLATFORM/net/Socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstddef>
#include <linux/sockios.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace plat::net {

namespace {

// Swaps the port's bytes but not the address, which must already be in network order.
sockaddr_in Address(uint16_t port, uint32_t address)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = address;
    return a;
}

// The kernel's tcp_info as far as the bytes acknowledged: the C library's
// structure ends before the fields the kernel added later.
struct TcpInfoWithBytes {
    tcp_info base;
    uint64_t pacingRate;
    uint64_t maxPacingRate;
    uint64_t bytesAcked;
};
// The offset is the 104 bytes of tcp_info plus two 8-byte rates; a C library with a longer
// structure would stop the build here instead of shifting bytesAcked.
static_assert(offsetof(TcpInfoWithBytes, bytesAcked) == 120, "the kernel's layout");

// Reads errno, so it must get the system call's result directly, with no other call in between.
int SocketCallResult(int rc) { return rc < 0 ? WsaFromErrno(errno) : 0; }

// A peer that went away gives an error code, never SIGPIPE.
int SendFlags(int wsaFlags) { return MSG_NOSIGNAL | (wsaFlags & (MSG_OOB | MSG_DONTROUTE)); }

}  // namespace

int WsaFromErrno(int err)
{
    switch (err) {
    case 0: return 0;
    case EINTR: return kInterrupted;
    case EBADF: return 10009;
    case EACCES: return 10013;
    case EFAULT: return 10014;
    case EINVAL: return kInvalid;
    // The limit of the process and that of the whole system give the same code.
    case EMFILE:
    case ENFILE: return kTooManyFiles;
    // Covers EWOULDBLOCK too, which is the same number on Linux.
    case EAGAIN: return kWouldBlock;
    case EINPROGRESS: return kInProgress;
    case EALREADY: return 10037;
    case ENOTSOCK: return kNotSock;
    case EDESTADDRREQ: return 10039;
    case EMSGSIZE: return kMsgSize;
    case EPROTOTYPE: return 10041;
    case ENOPROTOOPT: return 10042;
    case EPROTONOSUPPORT: return 10043;
    case EOPNOTSUPP: return 10045;
    case EAFNOSUPPORT: return 10047;
    case EADDRINUSE: return kAddrInUse;
    case EADDRNOTAVAIL: return 10049;
    case ENETDOWN: return kNetDown;
    case ENETUNREACH: return kNetUnreach;
    case ENETRESET: return kNetReset;
    case ECONNABORTED: return kConnAborted;
    // Writing after the connection broke gives EPIPE, reading gives ECONNRESET; callers see one
    // code for both.
    case ECONNRESET:
    case EPIPE: return kConnReset;
    case ENOBUFS:
    case ENOMEM: return kNoBufs;
    case EISCONN: return 10056;
    case ENOTCONN: return kNotConnected;
    case ESHUTDOWN: return 10058;
    case ETIMEDOUT: return kTimedOut;
    case ECONNREFUSED: return kConnRefused;
    case EHOSTDOWN: return 10064;
    case EHOSTUNREACH: return kHostUnreach;
    default: return 10000 + err;  // no WinSock name: kept apart from the known numbers
    }
}

// Maps getaddrinfo's own error codes, which are not errno values. EAI_SYSTEM means that the reason
// is in errno, so call this right after the lookup.
int WsaFromResolver(int eai)
{
    switch (eai) {
    case 0: return 0;
    case EAI_NONAME: return kHostNotFound;
    case EAI_AGAIN: return kTryAgain;
    case EAI_FAIL: return kNoRecovery;
    case EAI_NODATA: return kNoData;
    case EAI_SYSTEM: return WsaFromErrno(errno);
    default: return kNoRecovery;
    }
}

// Type 2 makes a datagram socket, any other value a stream socket. On failure fd is -1.
int Open(int type, int& fd)
{
    fd = ::socket(AF_INET, (type == 2 ? SOCK_DGRAM : SOCK_STREAM) | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    return fd < 0 ? WsaFromErrno(errno) : 0;
}

int Close(int fd, bool hard)
{
    if (hard) {
        // Lingering switched on with a time of 0 makes close discard unsent data and reset a TCP
        // connection instead of ending it in order.
        linger l{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    }
    return SocketCallResult(::close(fd));
}

// Port 0 lets the system choose a free port, which BoundPort then reads.
int Bind(int fd, uint16_t port, uint32_t address)
{
    const sockaddr_in a = Address(port, address);
    return SocketCallResult(::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a));
}

int BoundPort(int fd, uint16_t& port)
{
    sockaddr_in a{};
    socklen_t len = sizeof a;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        return WsaFromErrno(errno);
    port = ntohs(a.sin_port);
    return 0;
}

int Listen(int fd, int backlog) { return SocketCallResult(::listen(fd, backlog)); }

int SystemBacklog() { return SOMAXCONN; }

// Either out pointer may be null. On failure accepted is -1 and the pointers' targets stay
// untouched.
int Accept(int fd, int& accepted, uint32_t* fromAddress, uint16_t* fromPort)
{
    sockaddr_in a{};
    socklen_t len = sizeof a;
    // On Linux an accepted socket does not inherit the listener's non-blocking mode, so the flags
    // are given again.
    accepted = ::accept4(fd, reinterpret_cast<sockaddr*>(&a), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (accepted < 0)
        return WsaFromErrno(errno);
    if (fromAddress)
        *fromAddress = a.sin_addr.s_addr;
    if (fromPort)
        *fromPort = ntohs(a.sin_port);
    return 0;
}

int Connect(int fd, uint16_t port, uint32_t address)
{
    const sockaddr_in a = Address(port, address);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0)
        return 0;
    // A connect under way is reported as kWouldBlock, as WinSock does, not as the kInProgress that
    // WsaFromErrno would give. Once the socket is writable, PendingError tells how it ended.
    return errno == EINPROGRESS ? kWouldBlock : WsaFromErrno(errno);
}

// A success may take fewer than len bytes; the caller sends the rest from data + sent.
int Send(int fd, const void* data, size_t len, size_t& sent, int flags)
{
    sent = 0;
    const ssize_t n = ::send(fd, data, len, SendFlags(flags));
    if (n < 0)
        return WsaFromErrno(errno);
    sent = size_t(n);
    return 0;
}

int SendTo(int fd, const void* data, size_t len, uint16_t port, uint32_t address, int flags)
{
    const sockaddr_in a = Address(port, address);
    return ::sendto(fd, data, len, SendFlags(flags), reinterpret_cast<const sockaddr*>(&a), sizeof a) < 0
               ? WsaFromErrno(errno)
               : 0;
}

// On a stream, success with got at 0 for a non-zero max means that the peer has ended its side.
int Recv(int fd, void* buf, size_t max, size_t& got)
{
    got = 0;
    const ssize_t n = ::recv(fd, buf, max, 0);
    if (n < 0)
        return WsaFromErrno(errno);
    got = size_t(n);
    return 0;
}

// Peeks one byte, so nothing is lost to the next Recv. Unread data hides the end: closed becomes
// true once the data before it has been read. An open, idle connection returns kWouldBlock with
// closed false.
int PeerClosed(int fd, bool& closed)
{
    char c;
    const ssize_t n = ::recv(fd, &c, 1, MSG_PEEK);
    closed = n == 0;
    return n < 0 ? WsaFromErrno(errno) : 0;
}

int PendingBytes(int fd, int& count)
{
    count = 0;
    return SocketCallResult(::ioctl(fd, FIONREAD, &count));
}

// On TCP the count includes bytes sent but not yet acknowledged, so 0 means that the peer's system
// has everything.
int UnsentBytes(int fd, int& count)
{
    count = 0;
    return SocketCallResult(::ioctl(fd, SIOCOUTQ, &count));
}

int AckedBytes(int fd, uint64_t& count)
{
    count = 0;
    TcpInfoWithBytes info{};
    // getsockopt replaces this with the number of bytes the kernel filled in.
    socklen_t len = sizeof info;
    if (::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &len) < 0)
        return WsaFromErrno(errno);
    // An older kernel fills less of it.
    if (len < sizeof info)
        return kInvalid;
    count = info.bytesAcked;
    return 0;
}

// The return value tells whether the query worked, wsaError what happened to the socket. Reading
// SO_ERROR also clears it, so a second call gives 0 unless a new error came up.
int PendingError(int fd, int& wsaError)
{
    int err = 0;
    socklen_t len = sizeof err;
    const int rc = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
    wsaError = WsaFromErrno(err);
    return SocketCallResult(rc);
}

int SetReuseAddress(int fd)
{
    const int on = 1;
    return SocketCallResult(::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on));
}

// Linux doubles a size that is set, to cover its own bookkeeping: after SetBufferSize with 65536
// this reads 131072, if the system's limit allows it.
int GetBufferSize(int fd, bool send, int& size)
{
    socklen_t len = sizeof size;
    return SocketCallResult(::getsockopt(fd, SOL_SOCKET, send ? SO_SNDBUF : SO_RCVBUF, &size, &len));
}

int SetBufferSize(int fd, bool send, int size)
{
    return SocketCallResult(::setsockopt(fd, SOL_SOCKET, send ? SO_SNDBUF : SO_RCVBUF, &size, sizeof size));
}

// Takes four decimal parts and nothing shorter, so "10.1" fails; address is then left alone.
bool ParseDotted(const char* text, uint32_t& address)
{
    in_addr a{};
    if (!text || ::inet_pton(AF_INET, text, &a) != 1)
        return false;
    address = a.s_addr;
    return true;
}

int ResolveHost(const char* name, uint32_t& address)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Without a socket type the list would repeat an address for each type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (int rc = ::getaddrinfo(name, nullptr, &hints, &found))
        return WsaFromResolver(rc);
    // Takes the first address and ignores the others.
    address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    ::freeaddrinfo(found);
    return 0;
}

// A null or empty protocol matches any. A name that is not found can come back with return code 0
// and a null result, so both are tested.
int ServicePort(const char* name, const char* protocol, uint16_t& port)
{
    servent entry{};
    servent* result = nullptr;
    char buf[1024];
    if (::getservbyname_r(name, protocol && *protocol ? protocol : nullptr, &entry, buf, sizeof buf, &result) != 0 ||
        !result)
        return kNoData;
    // s_port is an int holding a port in network order: port 80 reads as 0x5000 on a little-endian
    // machine, and ntohs turns it into 0x0050.
    port = ntohs(uint16_t(result->s_port));
    return 0;
}

}  // namespace plat::net
