#pragma once

#include "PLATFORM/Export.h"

#include <cstddef>
#include <cstdint>

// IPv4 stream and datagram sockets with results in the WinSock numbering
// (0 = success), so that callers keep their error translations.
namespace plat::net {

// WinSock numbers the callers test for.
constexpr int kInterrupted = 10004;
constexpr int kWouldBlock = 10035;
constexpr int kInProgress = 10036;
constexpr int kInvalid = 10022;
constexpr int kTooManyFiles = 10024;
constexpr int kMsgSize = 10040;
constexpr int kAddrInUse = 10048;
constexpr int kNetDown = 10050;
constexpr int kNetUnreach = 10051;
constexpr int kNetReset = 10052;
constexpr int kConnAborted = 10053;
constexpr int kConnReset = 10054;
constexpr int kNoBufs = 10055;
constexpr int kNotSock = 10038;
constexpr int kNotConnected = 10057;
constexpr int kTimedOut = 10060;
constexpr int kConnRefused = 10061;
constexpr int kHostUnreach = 10065;
constexpr int kHostNotFound = 11001;
constexpr int kTryAgain = 11002;
constexpr int kNoRecovery = 11003;
constexpr int kNoData = 11004;

// The WinSock number of an errno value, and of a resolver (EAI_*) result.
ZEB_EXPORT int WsaFromErrno(int err);
ZEB_EXPORT int WsaFromResolver(int eai);

// type 1 stream, 2 datagram; the socket is non-blocking.
ZEB_EXPORT int Open(int type, int& fd);
// hard: linger 0, so the peer sees a reset.
ZEB_EXPORT int Close(int fd, bool hard);
// Addresses in network order.
ZEB_EXPORT int Bind(int fd, uint16_t port, uint32_t address);
// The port a socket is bound to (host order): the one the system picked for port 0.
ZEB_EXPORT int BoundPort(int fd, uint16_t& port);
ZEB_EXPORT int Listen(int fd, int backlog);
// The longest queue of calls not yet accepted that the system allows.
ZEB_EXPORT int SystemBacklog();
// The accepted socket is non-blocking too.
ZEB_EXPORT int Accept(int fd, int& accepted, uint32_t* fromAddress, uint16_t* fromPort);
// A connect under way gives kWouldBlock, as a non-blocking WinSock connect does.
ZEB_EXPORT int Connect(int fd, uint16_t port, uint32_t address);
// Never raises SIGPIPE: a send to a reset peer gives its error number.
// flags are WinSock's send flags (OOB, DONTROUTE).
ZEB_EXPORT int Send(int fd, const void* data, size_t len, size_t& sent, int flags = 0);
ZEB_EXPORT int SendTo(int fd, const void* data, size_t len, uint16_t port, uint32_t address, int flags = 0);
// got 0 with result 0: the peer closed.
ZEB_EXPORT int Recv(int fd, void* buf, size_t max, size_t& got);
// The peer closed (true) or data waits (false); result as Recv.
ZEB_EXPORT int PeerClosed(int fd, bool& closed);
ZEB_EXPORT int PendingBytes(int fd, int& count);
// Bytes the socket's send queue holds that the peer has not acknowledged.
ZEB_EXPORT int UnsentBytes(int fd, int& count);
// Bytes of the stream the peer acknowledged so far (grows only while the
// peer takes what was sent; kInvalid where the system cannot tell).
ZEB_EXPORT int AckedBytes(int fd, uint64_t& count);
// The pending error of the socket (SO_ERROR), as a WinSock number.
ZEB_EXPORT int PendingError(int fd, int& wsaError);
ZEB_EXPORT int SetReuseAddress(int fd);
ZEB_EXPORT int GetBufferSize(int fd, bool send, int& size);
ZEB_EXPORT int SetBufferSize(int fd, bool send, int size);

// A dotted IPv4 address in network order; false when text is none.
ZEB_EXPORT bool ParseDotted(const char* text, uint32_t& address);
// The first IPv4 address of a host name.
ZEB_EXPORT int ResolveHost(const char* name, uint32_t& address);
// The port of a service from the services database (host order); kNoData when unknown.
ZEB_EXPORT int ServicePort(const char* name, const char* protocol, uint16_t& port);

}  // namespace plat::net
